/* The bare engine the app is measured against: one offscreen web view, one
 * message handler that evaluates the reply directly, nothing else.
 *
 *   bare_engine roundtrip N URL   loads URL, runs N sequential round trips
 *                                 (the page's start(n)) in batches; prints
 *                                 the best batch's round trips per second
 *   bare_engine firstload URL     prints "web loaded URL" at the first
 *                                 finished load, then the seconds since the
 *                                 process started, and exits
 */

#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char* kReplyValue = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";

static double processSeconds(void) {
  /* The process's own run time: from its start, not from main. */
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  double now = ts.tv_sec + ts.tv_nsec / 1e9;
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return -1;
  /* Field 22 (starttime) counted from field 3, the one after ')'. */
  unsigned long long start = 0;
  int field = 2;
  for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " ")) {
    if (++field == 22) {
      start = strtoull(tok, NULL, 10);
      break;
    }
  }
  return now - (double)start / sysconf(_SC_CLK_TCK);
}

typedef struct {
  WebKitWebView* view;
  GMainLoop* loop;
  const char* url;
  int firstload;
  int loaded;
  int rounds;
  char* resultJson;
} Bench;

static void onMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer data) {
  Bench* b = data;
  JSCValue* body = webkit_javascript_result_get_js_value(message);
  JSCValue* callback = jsc_value_object_get_property(body, "callbackMethod");
  gchar* name = jsc_value_to_string(callback);
  gchar* script = g_strdup_printf("%s('%s')", name, kReplyValue);
  webkit_web_view_evaluate_javascript(b->view, script, -1, NULL, NULL, NULL, NULL, NULL);
  g_free(script);
  g_free(name);
  g_object_unref(callback);
}

static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  Bench* b = data;
  if (event != WEBKIT_LOAD_FINISHED || b->loaded) return;
  b->loaded = 1;
  if (b->firstload) {
    double seconds = processSeconds();
    printf("web loaded %s\n", webkit_web_view_get_uri(view));
    printf("first load: %.3f s\n", seconds);
    fflush(stdout);
  }
  g_main_loop_quit(b->loop);
}

static void onEvaluated(GObject* source, GAsyncResult* res, gpointer data) {
  Bench* b = data;
  GError* error = NULL;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
  g_free(b->resultJson);
  b->resultJson = NULL;
  if (value) {
    if (jsc_value_is_string(value)) b->resultJson = jsc_value_to_string(value);
    g_object_unref(value);
  } else {
    fprintf(stderr, "bare_engine: %s\n", error ? error->message : "script failed");
    g_clear_error(&error);
  }
  g_main_loop_quit(b->loop);
}

/* Evaluates `script` and waits for its string answer (NULL for another). */
static char* evaluate(Bench* b, const char* script) {
  webkit_web_view_evaluate_javascript(b->view, script, -1, NULL, NULL, NULL, onEvaluated, b);
  g_main_loop_run(b->loop);
  char* out = b->resultJson;
  b->resultJson = NULL;
  return out;
}

static gboolean quitSoon(gpointer data) {
  g_main_loop_quit(((Bench*)data)->loop);
  return G_SOURCE_REMOVE;
}

/* Runs start(n) on the page and polls for its result; seconds, or -1. */
static double runRounds(Bench* b, int n) {
  char start[64];
  snprintf(start, sizeof start, "start(%d); 'started'", n);
  g_free(evaluate(b, start));
  for (int polls = 0; polls < 6000; ++polls) {
    g_timeout_add(10, quitSoon, b);
    g_main_loop_run(b->loop);
    char* json = evaluate(b, "bench.result ? String(bench.result.seconds) : ''");
    double seconds = json && *json ? atof(json) : -1;
    g_free(json);
    if (seconds >= 0) return seconds;
  }
  return -1;
}

int main(int argc, char** argv) {
  Bench b = {0};
  int rounds = 0;
  if (argc == 4 && strcmp(argv[1], "roundtrip") == 0) {
    rounds = atoi(argv[2]);
    b.url = argv[3];
  } else if (argc == 3 && strcmp(argv[1], "firstload") == 0) {
    b.firstload = 1;
    b.url = argv[2];
  }
  if (!b.url || (!b.firstload && rounds <= 0)) {
    fputs("usage: bare_engine roundtrip N URL | bare_engine firstload URL\n", stderr);
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    fputs("bare_engine: no display (try xvfb-run)\n", stderr);
    return 1;
  }
  b.loop = g_main_loop_new(NULL, FALSE);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(manager, "bare");
  g_signal_connect(manager, "script-message-received::bare", G_CALLBACK(onMessage), &b);
  b.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, NULL));
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 390, 844);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(b.view));
  gtk_widget_show_all(window);
  g_signal_connect(b.view, "load-changed", G_CALLBACK(onLoadChanged), &b);
  webkit_web_view_load_uri(b.view, b.url);
  g_main_loop_run(b.loop);
  if (b.firstload) return 0;

  /* A warm-up batch, then the best of kBatches, as the app's bench does. */
  enum { kBatches = 10 };
  int batch = rounds / kBatches > 0 ? rounds / kBatches : 1;
  double best = runRounds(&b, batch) < 0 ? -1 : 0;
  for (int i = 0; i < kBatches && best >= 0; ++i) {
    double seconds = runRounds(&b, batch);
    if (seconds <= 0)
      best = -1;
    else if (best == 0 || seconds < best)
      best = seconds;
  }
  if (best <= 0) {
    fputs("bare_engine: the page did not finish its round trips\n", stderr);
    return 1;
  }
  printf("round trips: best of %d batches of %d: %.1f per second\n", kBatches, batch, batch / best);
  return 0;
}
