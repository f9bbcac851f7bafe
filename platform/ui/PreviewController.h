#pragma once
// The document preview: shows the file its data source names. Headless, it
// keeps the item and traces it when presented ("present QLPreviewController
// animated=1 item=report.pdf") and when asked to refresh it. Main thread.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/ViewController.h"

namespace qvb::ui {

class PreviewController;

// Tells the preview what to show; held weakly.
class PreviewControllerDataSource {
 public:
  virtual ~PreviewControllerDataSource() = default;
  virtual std::size_t numberOfPreviewItemsInPreviewController(const PreviewController& controller) = 0;
  // The file shown at `index`.
  virtual std::filesystem::path previewItemAtIndex(const PreviewController& controller,
                                                   std::size_t index) = 0;
};

class PreviewController : public ViewController {
 public:
  std::string className() const override { return "QLPreviewController"; }

  void setDataSource(std::weak_ptr<PreviewControllerDataSource> source) { dataSource_ = std::move(source); }
  // Reads the current item again from the data source.
  void refreshCurrentPreviewItem();
  // The file shown; empty before the data source gave one.
  const std::filesystem::path& currentPreviewItem() const { return current_; }

 protected:
  std::string presentationEvent(bool animated) const override;
  void viewDidLoad() override { refreshCurrentPreviewItem(); }

 private:
  std::weak_ptr<PreviewControllerDataSource> dataSource_;
  std::filesystem::path current_;
};

}  // namespace qvb::ui
