/*
 * Runs the WeChat login and prepares WeChat shares. A login sends a state, accepts the answer that
 * brings it back, trades the code for a token and, unless isUni is set, fetches the profile; each
 * step stores what the next one reads. Shares become messages that leave in the order in which
 * they were queued, though shrinking their pictures happens on a separate picture queue. Finished
 * messages are posted back to the run loop, where the waiting line is handled without a lock.
 */
#include "services/login/WXLoginAndShare.h"

#include <algorithm>
#include <cmath>

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/PictureQueue.h"
#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "services/login/PeerReply.h"
#include "services/social/AppIcon.h"
#include "services/social/PageImage.h"
#include "shell/ReadUrlScheme.h"
#include "ui/Image.h"
#include "ui/PictureHeader.h"

namespace qvb {

namespace {

// Owned by a shared_ptr because requests and picture jobs hold weak pointers to the wrapper.
struct WXLoginAndShareHolder {
  explicit WXLoginAndShareHolder(AppContext& ctx) : wrapper(std::make_shared<WXLoginAndShare>(ctx)) {}
  std::shared_ptr<WXLoginAndShare> wrapper;
};

// An error reply of the open platform ("errcode" not 0), or one without the
// user's open identifier, is no login.
bool isErrorReply(const fnd::Value& reply) {
  const fnd::Value* code = fnd::member(reply, "errcode");
  if (code && fnd::integerValue(code) != 0) return true;
  // Token and profile replies both pass through here, so each needs an openid; {"errcode":0} alone
  // is still refused.
  return !PeerReply::text(fnd::member(reply, "openid")).has_value();
}

}  // namespace

std::shared_ptr<WXLoginAndShare> WXLoginAndShare::loginAndShare() {
  return AppContext::current().shared<WXLoginAndShareHolder>().wrapper;
}

std::optional<std::string> WXLoginAndShare::errStringWithErrCode(int code) {
  // Both ends belong to the range: 0 gives "0" and -5 gives "-5", while 1 and -6 give nothing.
  if (code < -5 || code > 0) return std::nullopt;
  return std::to_string(code);
}

void WXLoginAndShare::wxLoginWithScope(const std::string& scope, const std::string& state) {
  // Stored before the request goes out, so the answer has something to be matched with. Starting a
  // second login replaces the state, and the first one's answer then counts as belonging to
  // another state.
  state_ = state;
  ctx_.clients().weChat->sendAuthReq(scope, state, weak_from_this());
}

void WXLoginAndShare::wxLoginWithResp(const sdk::WeChatResponse& resp) {
  switch (resp.type) {
    case sdk::WeChatResponse::Type::SendMessage:
      if (shareFinishi) shareFinishi(resp.errCode == 0);
      return;
    case sdk::WeChatResponse::Type::LaunchMiniProgram:
      if (openMiniProgramFinishi) openMiniProgramFinishi(resp.errCode == 0);
      return;
    case sdk::WeChatResponse::Type::Auth:
      // The same answer can be delivered twice. After state "a1" is accepted, state_ is empty and
      // takenState_ is "a1"; a repeat stops here, so it does not report a failure after the login
      // went through. A new login that reuses "a1" fills state_ again and passes.
      if (state_.empty() && !resp.state.empty() && resp.state == takenState_) {
        fnd::log("wechat login: that answer was already taken");
        return;
      }
      // The test for an empty state_ matters: without it, an answer with no state would match when
      // no login is waiting.
      if (resp.errCode == 0 && !state_.empty() && resp.state == state_) {
        // The state is used up before the code is traded, so a repeated answer cannot start a
        // second exchange.
        takenState_ = state_;
        state_.clear();
        wxCode = resp.code;
        getAccess_token();
      } else {
        const bool ours = !state_.empty() && resp.state == state_;
        fnd::log("wechat login: failed, code " + std::to_string(resp.errCode) +
                 (ours ? "" : ", another state"));
        // An answer for another state leaves state_ as it is, so the awaited answer can still be
        // accepted later. The block is told false in both cases.
        if (ours) {
          takenState_ = state_;
          state_.clear();
        }
        endLogin(false);
      }
      return;
  }
}

// The query goes in as it is; callers escape each value before joining them.
std::string WXLoginAndShare::url(const std::string& path, const std::string& query) const {
  return ctx_.settings().weChatApiHost + path + "?" + query;
}

void WXLoginAndShare::getAccess_token() {
  std::string query = "appid=" + PeerReply::escaped(ReadUrlScheme::getWXID().value_or("")) +
                      "&secret=" + PeerReply::escaped(configText("WXAppSecret")) +
                      "&code=" + PeerReply::escaped(wxCode) + "&grant_type=authorization_code";
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(
      PeerReply::get(url("/sns/oauth2/access_token", query)), [weak](auto, const fnd::HttpResult& result) {
        auto self = weak.lock();
        if (!self) return;
        // Comes first because a failed request has no reply to read.
        if (!result.ok()) {
          fnd::log("wechat login: the token request failed");
          return;
        }
        auto reply = PeerReply::object(result);
        if (!reply || isErrorReply(*reply) || !PeerReply::text(fnd::member(*reply, "access_token"))) {
          fnd::log("wechat login: the token reply is an error");
          self->endLogin(false);
          return;
        }
        // In this mode the receiver gets the code and the whole token reply and no profile is
        // requested; the members access_token and openid keep their former values.
        if (self->isUni) {
          self->endLogin(true, {{"code", self->wxCode}, {"authResult", *reply}});
          return;
        }
        // Both members must be set before getUserInfo, which builds its query from them.
        self->access_token = fnd::textOrEmpty(fnd::member(*reply, "access_token"));
        self->openid = fnd::textOrEmpty(fnd::member(*reply, "openid"));
        self->getUserInfo();
      });
}

void WXLoginAndShare::getUserInfo() {
  std::string query =
      "access_token=" + PeerReply::escaped(access_token) + "&openid=" + PeerReply::escaped(openid);
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(PeerReply::get(url("/sns/userinfo", query)),
                         [weak](auto, const fnd::HttpResult& result) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (!result.ok()) {
                             fnd::log("wechat login: the user information request failed");
                             return;
                           }
                           auto reply = PeerReply::object(result);
                           if (!reply || isErrorReply(*reply)) {
                             fnd::log("wechat login: the user information reply is an error");
                             self->endLogin(false);
                             return;
                           }
                           self->userInfoDic = *reply;
                           // The result starts as a copy of the whole profile, so WeChat's own
                           // keys stay beside the added ones: headimgurl remains next to
                           // head_imgurl. userInfoDic keeps the reply unchanged.
                           fnd::Value info = *reply;
                           // The number 1 and the text "1" both read as "1" here. Any other value,
                           // a missing one included, takes the second word.
                           info["sex"] = PeerReply::text(fnd::member(*reply, "sex")) == "1" ? "男" : "女";
                           if (const fnd::Value* head = fnd::member(*reply, "headimgurl"))
                             info["head_imgurl"] = *head;
                           info["access_token"] = self->access_token;
                           self->endLogin(true, info);
                         });
}

// ---- Shares ----

namespace {

// 32768 bytes; thumbnail leaves data of exactly this length untouched.
constexpr std::size_t kLargePicture = std::size_t{32} * 1024;
// 128 KiB, the most that compressImage may return for a mini-program card.
constexpr std::size_t kMiniProgramPicture = 131072;

fnd::Bytes bytesOf(const std::vector<std::uint8_t>& data) { return fnd::Bytes(data); }

// PNG, or JPEG of quality 1.0 when PNG gives nothing.
fnd::Bytes encoded(const ui::Image& image) {
  auto png = image.pngData();
  return bytesOf(png.empty() ? image.jpegData(1.0) : png);
}

fnd::Bytes bundleImage(const std::string& name) {
  // A name the bundle does not have gives empty bytes, so the card goes out without a thumbnail.
  auto image = ui::Image::named(AppContext::current().bundle(), name, 1);
  return image ? encoded(*image) : fnd::Bytes();
}

// Uses the numbers of sceneOf; anything outside 0-2, such as 3 or -1, becomes 0, the chat.
int sceneOrChat(int style) { return style >= 0 && style <= 2 ? style : 0; }

std::string orDefault(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text;
}

}  // namespace

// An unknown word gives nothing instead of a default, and shareWithImageAndTitle then sends
// nothing.
std::optional<int> WXLoginAndShare::sceneOf(const std::string& word) {
  if (word == "WXSceneSession") return 0;
  if (word == "WXSceneTimeline") return 1;
  if (word == "WXSceneFavorite") return 2;
  return std::nullopt;
}

namespace {

// A page's picture, refused over the pixel cap before its pixels are decoded.
ui::ImagePtr decodeCapped(const fnd::Bytes& data) {
  return ui::Image::fromDataLimited(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                    ui::kMaxPicturePixels);
}

}  // namespace

fnd::Bytes WXLoginAndShare::thumbnail(const fnd::Bytes& data) {
  // Short data is returned before any decoding, so it is not checked to be a picture.
  if (data.size() <= kLargePicture) return data;
  auto image = decodeCapped(data);
  // No picture, or one of no height: the bytes stand for themselves.
  if (!image || image->pixelHeight() <= 0) return data;
  // The height becomes 110 and the width follows: 800 x 400 has ratio 2 and shrinks to 220 x 110.
  // The division is done in float because whole numbers would drop the fraction, turning 300 x 400
  // into a width of 0 instead of 82.
  float ratio = static_cast<float>(image->pixelWidth()) / static_cast<float>(image->pixelHeight());
  auto small = image->resized({std::floor(110 * ratio), 110}, 1);
  return small ? bytesOf(small->jpegData(1.0)) : data;
}

// Returns a JPEG of at most limit bytes, or nothing. It tries a plain re-encoding, then lower
// quality, then smaller sizes, each stage starting from what the previous one left. Input already
// below the limit is re-encoded too.
std::optional<fnd::Bytes> WXLoginAndShare::compressImage(const fnd::Bytes& data, std::size_t limit) {
  auto image = decodeCapped(data);
  if (!image) return std::nullopt;
  auto bytes = image->jpegData(1.0);
  if (bytes.size() < limit) return bytesOf(bytes);
  // Halves the quality range up to six times, trying 0.5 first, then 0.75 or 0.25. It stops early
  // once the length is between nine tenths of the limit and the limit: for 131072 that is from
  // 117965 bytes up. A shorter result raises the quality, a longer one lowers it.
  double low = 0, high = 1, quality = 1;
  for (int i = 0; i < 6; ++i) {
    quality = (low + high) / 2;
    bytes = image->jpegData(quality);
    if (bytes.size() < limit * 0.9) {
      low = quality;
    } else {
      high = quality;
      if (bytes.size() <= limit) break;
    }
  }
  auto current = image;
  std::size_t last = 0;
  // Length is taken to grow with the area, so each side shrinks by the square root of the ratio:
  // 262144 bytes against 131072 gives about 0.707, and 1000 x 800 becomes 707 x 565. Comparing
  // with the previous length ends the loop when a pass changes nothing.
  while (bytes.size() > limit && bytes.size() != last) {
    last = bytes.size();
    float factor = std::sqrt(static_cast<float>(limit) / static_cast<float>(bytes.size()));
    double width = std::floor(current->pixelWidth() * factor),
           height = std::floor(current->pixelHeight() * factor);
    if (width < 1 || height < 1) break;
    auto smaller = current->resized({width, height}, 1);
    if (!smaller) break;
    current = smaller;
    bytes = current->jpegData(quality);
  }
  // Still too long (the length stopped changing, or a side would reach 0):
  // the card is refused above the limit, so keep shrinking, the size by at
  // least a tenth a pass (no side below one pixel), then the quality.
  while (bytes.size() > limit) {
    // Just above the limit the root is close to 1 and would hardly shrink anything: 132000 bytes
    // against 131072 gives 0.996. The cap makes it 0.9, so 100 x 50 becomes 90 x 45.
    const double factor =
        std::min(0.9, std::sqrt(static_cast<double>(limit) / static_cast<double>(bytes.size())));
    const double width = std::max(1.0, std::floor(current->pixelWidth() * factor)),
                 height = std::max(1.0, std::floor(current->pixelHeight() * factor));
    // With a factor of at most 0.9, any side above one pixel gets smaller, so the quality branch
    // is reached at 1 x 1. From there the quality falls by 0.1 a pass down to 0, which bounds the
    // loop.
    if (width < current->pixelWidth() || height < current->pixelHeight()) {
      auto smaller = current->resized({width, height}, 1);
      if (!smaller) return std::nullopt;
      current = smaller;
    } else if (quality > 0) {
      quality = std::max(0.0, quality - 0.1);
    } else {
      // A one-pixel picture at the lowest quality is far below any real limit.
      return std::nullopt;
    }
    bytes = current->jpegData(quality);
  }
  return bytesOf(bytes);
}

// A message that needs no preparation goes out at once if nothing is waiting. Otherwise it joins
// the line as an already filled slot, so it cannot overtake a picture still being prepared.
void WXLoginAndShare::send(const sdk::WeChatMessage& message) {
  if (pending_.empty()) {
    ctx_.clients().weChat->sendMessage(message, weak_from_this());
    return;
  }
  pending_.push_back(std::make_shared<std::optional<sdk::WeChatMessage>>(message));
}

// Reserves the message's place before its work begins. If picture share A is followed by text B,
// the line holds an empty slot and a filled one; when A is ready, both leave, A first.
void WXLoginAndShare::sendPrepared(std::function<sdk::WeChatMessage()> prepare) {
  auto slot = std::make_shared<std::optional<sdk::WeChatMessage>>();
  pending_.push_back(slot);
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  // prepare runs off the main thread, so it may use only what it has captured by copy, not the
  // wrapper's members. The run loop is captured by reference and must outlive the job.
  PictureQueue::of(ctx_).async([weak, slot, prepare = std::move(prepare), &loop = ctx_.runLoop()] {
    auto message = std::make_shared<sdk::WeChatMessage>(prepare());
    // The slot is filled on the run loop, where the line is also read. The job shares ownership of
    // the slot, so filling it is valid even if the wrapper is gone.
    loop.post([weak, slot, message] {
      *slot = std::move(*message);
      if (auto self = weak.lock()) self->sendReady();
    });
  });
}

void WXLoginAndShare::sendReady() {
  // Stops at the first empty slot even when later ones are filled; that is what keeps the order.
  while (!pending_.empty() && pending_.front()->has_value()) {
    // Moved out before the pop, which may destroy the slot, and popped before sending, so a call
    // back into send finds the line up to date.
    sdk::WeChatMessage message = std::move(**pending_.front());
    pending_.pop_front();
    ctx_.clients().weChat->sendMessage(message, weak_from_this());
  }
}

// An address makes a web-page card, no address a picture message. A share without picture bytes
// has nothing to shrink and leaves through send; the others are prepared on the picture queue.
void WXLoginAndShare::shareWithTitle(const std::string& title, const std::string& description,
                                     const std::string& url, const std::optional<fnd::Bytes>& imageData,
                                     bool isLocal, int sytle, const std::string& imageName) {
  (void)imageName;
  sdk::WeChatMessage message;
  message.scene = sceneOrChat(sytle);
  if (!url.empty()) {
    message.kind = sdk::WeChatMessage::Kind::WebPage;
    message.title = orDefault(title, "title");
    message.description = orDefault(description, "description");
    message.url = url;
    // Empty bytes count as no picture here, and the card takes an icon from the bundle instead.
    if (!imageData || imageData->empty()) {
      message.thumbData = bundleImage(isLocal ? "Icon" : appIconFileName());
      send(message);
      return;
    }
  } else {
    message.kind = sdk::WeChatMessage::Kind::Image;
    if (!imageData) {
      send(message);
      return;
    }
    message.imageData = *imageData;
  }
  // Both branches have returned by now if there is no picture, so the dereference is valid. The
  // bytes are copied because the caller's reference may end before the job runs.
  sendPrepared([message, data = *imageData]() mutable {
    message.thumbData = thumbnail(data);
    return message;
  });
}

void WXLoginAndShare::shareWithTitle(const std::string& text, int scene) {
  sdk::WeChatMessage message;
  message.kind = sdk::WeChatMessage::Kind::Text;
  message.text = text;
  // Passed on as given, without the mapping to 0 that the card overload applies.
  message.scene = scene;
  send(message);
}

void WXLoginAndShare::shareWithImage(const std::string& imageUrl, int scene) {
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  // The place in line is taken when the fetch answers, not when the share is requested, so a later
  // share may leave first.
  PageImage::fetch(imageUrl, [weak, scene](const std::optional<fnd::Bytes>& bytes) {
    auto self = weak.lock();
    if (!self) return;
    self->sendPrepared([scene, bytes] {
      sdk::WeChatMessage message;
      message.kind = sdk::WeChatMessage::Kind::Image;
      message.scene = scene;
      // After a failed fetch, or with a picture that cannot be decoded, the message is still sent,
      // without image data.
      auto image = bytes ? decodeCapped(*bytes) : nullptr;
      if (image) message.imageData = bytesOf(image->jpegData(0.7));
      return message;
    });
  });
}

void WXLoginAndShare::shareWithImageAndTitle(const fnd::Value& dic) {
  auto scene = sceneOf(fnd::textOrEmpty(fnd::member(dic, "scene")));
  // Leaves before anything is fetched, and shareFinishi is not called.
  if (!scene) return;
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  PageImage::fetch(fnd::textOrEmpty(fnd::member(dic, "imageUrl")),
                   [weak, dic, scene = *scene](const std::optional<fnd::Bytes>& bytes) {
                     auto self = weak.lock();
                     if (!self) return;
                     // Re-encoded off the main thread, then shared as the
                     // page card's picture.
                     AppContext& ctx = self->ctx_;
                     // The job holds the wrapper weakly and locks it again on the run loop, so a
                     // long encoding does not extend its life.
                     PictureQueue::of(ctx).async([weak, dic, scene, bytes, &loop = ctx.runLoop()] {
                       auto image = bytes ? decodeCapped(*bytes) : nullptr;
                       std::optional<fnd::Bytes> jpeg;
                       if (image) jpeg = bytesOf(image->jpegData(0.7));
                       // shareWithTitle works on the waiting line, so it is called on the run
                       // loop; it then queues a second job for the thumbnail. Without a JPEG, a
                       // card with an address falls back to the app icon.
                       loop.post([weak, dic, scene, jpeg] {
                         if (auto self = weak.lock())
                           self->shareWithTitle(fnd::textOrEmpty(fnd::member(dic, "title")),
                                                fnd::textOrEmpty(fnd::member(dic, "summary")),
                                                fnd::textOrEmpty(fnd::member(dic, "href")), jpeg, false,
                                                scene, "");
                       });
                     });
                   });
}

void WXLoginAndShare::shareMusicWithTitle(const std::string& title, const std::string& description,
                                          const std::string& musicUrl, const std::string& musicDataUrl,
                                          int style, const std::optional<fnd::Bytes>& thumbImg) {
  sdk::WeChatMessage message;
  message.kind = sdk::WeChatMessage::Kind::Music;
  message.title = title;
  message.description = description;
  message.url = musicUrl;
  message.musicDataUrl = musicDataUrl;
  message.scene = style;
  // The picture is attached as given, so nothing has to be prepared and the message can go to
  // send.
  if (thumbImg) message.thumbData = *thumbImg;
  send(message);
}

void WXLoginAndShare::shareVideoWithTitle(const std::string& title, const std::string& description,
                                          const std::string& videoUrl, int style,
                                          const std::optional<fnd::Bytes>& thumbImg) {
  sdk::WeChatMessage message;
  message.kind = sdk::WeChatMessage::Kind::Video;
  message.title = title;
  message.description = description;
  message.url = videoUrl;
  message.scene = style;
  // Attached unchanged here as well; without it the message has no thumbnail.
  if (thumbImg) message.thumbData = *thumbImg;
  send(message);
}

void WXLoginAndShare::shareMiniProgramWithPageUrl(const std::string& pageUrl, const std::string& appletId,
                                                  const std::string& path, const std::string& title,
                                                  const std::string& desc,
                                                  const std::optional<fnd::Bytes>& imageUrl) {
  sdk::WeChatMessage message;
  message.kind = sdk::WeChatMessage::Kind::MiniProgram;
  message.url = pageUrl;
  message.userName = appletId;
  message.path = path;
  message.title = title;
  message.description = desc;
  message.miniProgramType = 0;
  // Fixed to the chat, the number sceneOf gives for WXSceneSession.
  message.scene = 0;
  // Despite its name, imageUrl holds the picture's bytes and not an address.
  if (!imageUrl) {
    send(message);
    return;
  }
  sendPrepared([message, data = *imageUrl]() mutable {
    // If the picture cannot be decoded or brought under the limit, the card still goes out,
    // without one.
    if (auto card = compressImage(data, kMiniProgramPicture)) message.imageData = *card;
    return message;
  });
}

void WXLoginAndShare::openMiniProgramWithName(const std::string& name, const std::string& path,
                                              int miniProgramType) {
  // Launching is no share, so it does not wait in line; its answer arrives in wxLoginWithResp and
  // goes to openMiniProgramFinishi.
  ctx_.clients().weChat->launchMiniProgram(name, path, miniProgramType, weak_from_this());
}

void WXLoginAndShare::endLogin(bool success, const fnd::Value& info) {
  // A login without a block set ends silently. The block is kept after the call and serves the
  // next login too.
  if (longinFinishi) longinFinishi(success, info);
}

}  // namespace qvb
