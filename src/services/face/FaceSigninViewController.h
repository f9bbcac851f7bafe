#pragma once
// A face login screen: after a good capture it searches the face group and
// reports a match scoring above 80 through `signinCompletion`; anything
// else shows a heads-up and the search resumes 2.0 s later. Nothing in the
// app presents it yet.

#include <atomic>
#include <optional>
#include <string>

#include "foundation/HttpClient.h"
#include "services/face/DetectionViewController.h"

namespace qvb {

class FaceSigninViewController : public DetectionViewController {
 public:
  std::string className() const override { return "FaceSigninViewController"; }
  std::atomic<bool> isFinishing{false};

  void viewDidLoad() override;
  void faceProcesss(const ui::ImagePtr& image) override;

  // The text searched with: the last "bestImage", or, with at least 58
  // landmarks, the frame cut to a square from landmark 57 (200 x 200 JPEG).
  static std::string searchImage(const fnd::Value& result, const ui::ImagePtr& frame);
  // The search reply on the main queue.
  void searchAnswered(const std::optional<fnd::HttpError>& error, const std::string& data,
                      const ui::ImagePtr& frame);

 protected:
  bool ignoresAnswers() const override { return isFinishing || hasFinished; }
  void detectionSucceeded(const fnd::Value& result, const ui::ImagePtr& image) override;

 private:
  void showFailure(const std::string& text);
};

}  // namespace qvb
