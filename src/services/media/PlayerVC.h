#pragma once
// The full-screen video page. Playing belongs to the page itself; the
// callers give it the address and the title and present it full screen.

#include <string>

#include "ui/ViewController.h"

namespace qvb {

class PlayerVC : public ui::ViewController {
 public:
  std::string className() const override { return "PlayerVC"; }

  const std::string& videoUrl() const { return videoUrl_; }
  void setVideoUrl(std::string url) { videoUrl_ = std::move(url); }
  const std::string& videoTitle() const { return videoTitle_; }
  void setVideoTitle(std::string title) { videoTitle_ = std::move(title); }

 private:
  std::string videoUrl_;
  std::string videoTitle_;
};

}  // namespace qvb
