#pragma once
// Action liveness: frames go to the library's liveness check, which asks for
// the configured actions; the outcome reaches `mysecondblock` as a code and
// a message ("0" "检测成功", or "-1" "检测超时" after the screen closed).

#include <functional>
#include <string>
#include <vector>

#include "services/face/FaceBaseViewController.h"

namespace qvb {

class LivenessViewController : public FaceBaseViewController {
 public:
  std::string className() const override { return "LivenessViewController"; }
  std::vector<int> livenessArray;
  bool order = false;
  int numberOfLiveness = 0;
  std::function<void(const std::string& code, const std::string& message)> mysecondblock;

  // Keeps the settings and hands them to the library.
  void livenesswithList(const std::vector<int>& list, bool inOrder, int count);
  void warningStatus(int status, const std::string& warning, bool conditionMeet);
  using FaceBaseViewController::warningStatus;

  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void onAppBecomeActive() override;
  void onAppWillResignAction() override;
  void faceProcesss(const ui::ImagePtr& image) override;

  // The prompt, circle and success mark of a liveness code. Any thread.
  void applyLivenessCode(int code);

 private:
  void succeeded(const fnd::Value& result, const ui::ImagePtr& image);
  void timedOut();
};

}  // namespace qvb
