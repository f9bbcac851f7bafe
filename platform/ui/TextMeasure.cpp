/*
 * Turns a string and a font into a size by building a throwaway Pango layout and reading back its
 * extents. Both sizeOf overloads end in measure(), the single-line one passing 0 for width and
 * spacing. They share one process-wide font map and context, used under its mutex, while
 * pangoWeight() is pure arithmetic and needs no lock.
 */
#include "ui/TextMeasure.h"

#include <pango/pangoft2.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Text.h"

namespace qvb::ui {

namespace {

constexpr const char* kFamily = "WenQuanYi Micro Hei";

struct FontMap {
  std::mutex mutex;
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  FontMap() {
    map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
    context = pango_font_map_create_context(map);
  }
};

FontMap& fontMap() {
  static FontMap* shared = new FontMap;  // kept for the process: Pango's maps are not freed safely at exit
  return *shared;
}

}  // namespace

namespace {

// Empty text or a point size of 0 or less gives a zero size, so empty text has no line height
// either. A width or spacing of 0 or below leaves Pango's default: no wrapping, no extra gap.
Size measure(std::string_view text, const Font& font, double width, double lineSpacing) {
  if (text.empty() || font.pointSize <= 0) return {};
  std::string valid = fnd::replaceInvalidUtf8(text);
  FontMap& fm = fontMap();
  // Held until return, because the layout works on the shared context right up to its unref.
  std::lock_guard lock(fm.mutex);
  PangoLayout* layout = pango_layout_new(fm.context);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, kFamily);
  pango_font_description_set_absolute_size(desc, font.pointSize * PANGO_SCALE);
  pango_font_description_set_weight(
      desc, static_cast<PangoWeight>(TextMeasure::pangoWeight(font.effectiveWeight())));
  pango_layout_set_font_description(layout, desc);
  if (width > 0) {
    // Pango counts in integer units of 1/PANGO_SCALE, so a fraction of a unit is cut off here.
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (lineSpacing > 0) pango_layout_set_spacing(layout, static_cast<int>(lineSpacing * PANGO_SCALE));
  pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
  PangoRectangle logical{};
  // The logical rectangle is read, not the ink one, so spaces and full line height count.
  pango_layout_get_extents(layout, nullptr, &logical);
  pango_font_description_free(desc);
  g_object_unref(layout);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace

int TextMeasure::pangoWeight(double weight) {
  struct Step {
    double weight;
    int pango;
  };
  // The platform's named weights and Pango's of the same name.
  static constexpr std::array<Step, 11> kSteps{{{-1, 100},
                                                {-0.8, 100},
                                                {-0.6, 200},
                                                {-0.4, 300},
                                                {Font::kWeightRegular, 400},
                                                {Font::kWeightMedium, 500},
                                                {Font::kWeightSemibold, 600},
                                                {Font::kWeightBold, 700},
                                                {0.56, 800},
                                                {0.62, 900},
                                                {1, 1000}}};
  if (!(weight > kSteps.front().weight)) return weight < 0 ? kSteps.front().pango : 400;  // NaN: regular
  // Finds the first step at or above the weight and interpolates from the one below: -0.7 lies
  // halfway between -0.8 (100) and -0.6 (200), giving 150. The steps must stay strictly ascending,
  // or the division could be by zero.
  for (std::size_t i = 1; i < kSteps.size(); ++i) {
    const Step& low = kSteps[i - 1];
    const Step& high = kSteps[i];
    if (weight > high.weight) continue;
    double t = (weight - low.weight) / (high.weight - low.weight);
    return static_cast<int>(std::lround(low.pango + t * (high.pango - low.pango)));
  }
  return kSteps.back().pango;
}

Size TextMeasure::sizeOf(std::string_view text, const Font& font) { return measure(text, font, 0, 0); }

Size TextMeasure::sizeOf(std::string_view text, const Font& font, double width, double lineSpacing) {
  return measure(text, font, width, lineSpacing);
}

}  // namespace qvb::ui
