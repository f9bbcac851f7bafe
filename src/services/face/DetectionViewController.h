#pragma once
// Captures one good face: frames go to the library's detection, its codes
// become prompts, and a success hands the result dictionary and the frame to
// `completion` 1.0 s later while the screen flashes and closes.

#include <memory>

#include "services/face/FaceBaseViewController.h"

namespace qvb {

class DetectionViewController : public FaceBaseViewController {
 public:
  std::string className() const override { return "DetectionViewController"; }
  // The white flash on success.
  std::shared_ptr<ui::View> animaView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void onAppWillResignAction() override;
  void faceProcesss(const ui::ImagePtr& image) override;

  // The prompt, success mark and circle of a detection code; false for the
  // codes that end the search (0 success, 28 time-out), which the caller
  // handles. Any thread.
  bool applyDetectionCode(int code);

 protected:
  void detect(const ui::ImagePtr& image);
  // Answers to frames still in flight after the search ended are dropped.
  virtual bool ignoresAnswers() const { return hasFinished; }
  virtual void detectionSucceeded(const fnd::Value& result, const ui::ImagePtr& image);
  void detectionTimedOut();
};

}  // namespace qvb
