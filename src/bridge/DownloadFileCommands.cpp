/*
 * Fetches media and documents for a page and shows documents in a preview. Media addresses are
 * probed one by one and handed to the shared download manager, while a document is looked up by
 * name in one folder and either previewed or downloaded. Both paths report progress through
 * saveCallback in the host's bridge state, so a command that sets it also redirects the progress
 * of downloads still running. The preview reads its path from the same state.
 */
#include "bridge/DownloadFileCommands.h"

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "device/MediaProbe.h"
#include "foundation/AddressRules.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "services/download/DownLoaderManager.h"
#include "services/download/ProgressText.h"
#include "ui/PreviewController.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// Tells the preview the host's current document.
class DocumentSource : public ui::PreviewControllerDataSource {
 public:
  // The host's state holds this source, so a strong pointer back to the host would keep both alive
  // for good.
  explicit DocumentSource(std::weak_ptr<BridgeHost> host) : host_(std::move(host)) {}
  std::size_t numberOfPreviewItemsInPreviewController(const ui::PreviewController&) override { return 1; }
  // The path is read on each request, so a preview that asks again gets the document set last. It
  // is empty once the host is gone.
  std::filesystem::path previewItemAtIndex(const ui::PreviewController&, std::size_t) override {
    auto host = host_.lock();
    return host ? std::filesystem::path(host->bridgeState().myNewfilepath) : std::filesystem::path();
  }

 private:
  std::weak_ptr<BridgeHost> host_;
};

// The progress receiver of the download service: each text goes to the
// host's saveCallback as it is when the text arrives.
DownLoaderManager::Finish replyToSaveCallback(const CommandCall& call) {
  return [call](const std::string& progress) {
    auto host = call.lockHost();
    if (!host) return;
    call.replyTo(host->bridgeState().saveCallback, progress);
  };
}

}  // namespace

// Both the lookup and the download target use this folder. They must agree, or a downloaded
// document would never be found again.
std::filesystem::path DownloadFileCommands::pageFilesFolder() {
  return AppContext::current().sandbox().documents() / "PageFiles";
}

void DownloadFileCommands::DownloadFile(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  // Stored before the list is read, so even a malformed list replaces the callback.
  host->bridgeState().saveCallback = call.callbackMethod();
  std::optional<fnd::Value> list;
  // The list arrives as text holding a JSON array. For example, ["a", 3, "b"] yields the two
  // addresses a and b, since entries that are not text are dropped.
  if (auto text = call.text("imageUrlArray")) list = fnd::parseJson(*text);
  if (!list || !list->is_array()) return;
  std::vector<std::string> urls;
  for (const auto& item : *list)
    if (item.is_string()) urls.push_back(item.get<std::string>());
  jsSaveImageAndVideoWithArray(call, std::move(urls));
}

void DownloadFileCommands::jsSaveImageAndVideoWithArray(const CommandCall& call,
                                                        std::vector<std::string> urls) {
  // The probes read from the network: one address after the other, each a
  // chain of requests that holds no thread; each download starts on the main
  // queue in the list's order.
  struct Walk : std::enable_shared_from_this<Walk> {
    AppContext& ctx;
    CommandCall call;
    std::vector<std::string> urls;
    // Index of the next address to probe. It moves on before the probe starts, so with two
    // addresses it goes 0, 1, 2, and the third probeNext() call finds it equal to the size and
    // ends the walk.
    std::size_t next = 0;

    Walk(AppContext& ctx, CommandCall call, std::vector<std::string> urls)
        : ctx(ctx), call(std::move(call)), urls(std::move(urls)) {}

    void probeNext() {
      if (next == urls.size()) return;
      std::string url = urls[next++];
      // The picture test runs only when no video track was found. Each callback captures the walk,
      // which keeps it alive between requests.
      dev::MediaProbe::hasVideoTrack(ctx.httpClient(), url, [self = shared_from_this(), url](bool isVideo) {
        if (isVideo) return self->start(url, Kind::Video);
        self->ctx.shared<DownLoaderManager>().judgeImageWithUrl(
            url, [self, url](bool isImage) { self->start(url, isImage ? Kind::Image : Kind::Other); });
      });
    }

    enum class Kind { Video, Image, Other };
    void start(const std::string& url, Kind kind) {
      auto& manager = ctx.shared<DownLoaderManager>();
      switch (kind) {
        case Kind::Video:
          manager.startDownloadVedioWithUrl(url);
          manager.setDownloadManagerFinish(replyToSaveCallback(call));
          break;
        case Kind::Image:
          manager.startDownloadImageWithUrl(url);
          manager.setDownloadManagerFinish(replyToSaveCallback(call));
          break;
        case Kind::Other:
          fnd::log(fnd::addressForLog(url) + "----不是图片");
          break;
      }
      // The next probe begins once this download has been started, not when it has finished. A
      // skipped address gets here too, so one unusable entry does not stop the rest.
      probeNext();
    }
  };
  // The walk must be owned by a shared pointer before probeNext() runs, because that calls
  // shared_from_this(). This temporary pointer goes away at the end of the statement, and from
  // then on the pending callbacks own the walk.
  std::make_shared<Walk>(AppContext::current(), call, std::move(urls))->probeNext();
}

void DownloadFileCommands::IOSDownloadOtherFile(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  host->bridgeState().saveCallback = call.callbackMethod();
  IOSDownloadShowOtherFile(call);
}

// Unlike IOSDownloadOtherFile, this leaves saveCallback as it is, so progress goes to the callback
// an earlier command stored.
void DownloadFileCommands::IOSDownloadShowOtherFile(const CommandCall& call) {
  auto url = call.text("fileUrl");
  auto name = call.text("fileName");
  if (!url || !name) return;
  jsSaveManyFileUrl(call, *url, *name);
}

void DownloadFileCommands::jsSaveManyFileUrl(const CommandCall& call, const std::string& fileUrl,
                                             const std::string& fileName) {
  auto host = call.lockHost();
  // The name comes from the page: it must not leave the folder nor name the
  // app's own stores.
  if (!host || !fnd::isPlainFileName(fileName)) return;
  std::filesystem::path path = pageFilesFolder() / fileName;
  std::error_code ec;
  // The document is matched by name alone; fileUrl plays no part when the file exists. With the
  // error code overload a missing folder or a failed check does not throw and counts as not found,
  // which leads to the download.
  if (std::filesystem::is_regular_file(path, ec)) {
    BridgeState& state = host->bridgeState();
    if (state.previewController) state.previewController->refreshCurrentPreviewItem();
    state.myNewfilepath = path.string();
    openDocxWithPath(*host, state.myNewfilepath);
    return;
  }
  // This path opens no preview. Once the file has arrived, sending the command again finds it and
  // shows it.
  downloadOtherPath(call, pageFilesFolder(), fileName, fileUrl);
}

void DownloadFileCommands::downloadOtherPath(const CommandCall& call, const std::filesystem::path& folder,
                                             const std::string& fileName, const std::string& fileUrl) {
  fnd::HttpRequest request;
  // Escapes what an address may not hold; "%" stays, so an address the page
  // escaped already keeps its meaning.
  static const auto kAddress = fnd::UrlCharacterSet::alphanumericsAnd("-._~:/?#[]@!$&'()*+,;=%");
  // A space becomes "%20", while an existing "%20" is left alone and does not turn into "%2520".
  request.url = fnd::percentEncode(fileUrl, kAddress);
  std::filesystem::path target = folder / fileName;
  AppContext::current().httpClient().download(
      std::move(request), target, fnd::DownloadMode::WholeFile,
      [call](const fnd::DownloadProgress& progress) {
        // The host is looked up for each progress report, so when it goes away only the replies
        // stop. The callback does not cancel the download.
        auto host = call.lockHost();
        if (host) call.replyTo(host->bridgeState().saveCallback, downloadProgressText(progress));
      },
      [target](const std::shared_ptr<const fnd::HttpOperation>&, const fnd::DownloadResult& result) {
        if (result.ok()) {
          fnd::log("下载完成文件路径＝＝＝" + target.string());
        } else {
          fnd::log("document download failed: " + result.error->message);
        }
      });
}

void DownloadFileCommands::openDocxWithPath(BridgeHost& host, const std::string& path) {
  BridgeState& state = host.bridgeState();
  // Set before the preview is presented, because the data source reads the path from the state and
  // not from the preview.
  state.myNewfilepath = path;
  // Made once per host and used again for later previews, which works because it holds no path of
  // its own.
  if (!state.previewSource) state.previewSource = std::make_shared<DocumentSource>(host.weakBridgeHost());
  auto preview = std::make_shared<ui::PreviewController>();
  preview->setDataSource(state.previewSource);
  state.previewController = preview;
  ui::Window* window = host.hostWindow();
  // Without a root controller nothing is shown, but the new path and preview stay in the state.
  if (!window || !window->rootViewController()) return;
  window->rootViewController()->presentViewController(preview, true);
}

}  // namespace qvb
