#pragma once
// What the app and its web-process extension (extension/) say to each other:
// the script world and the message names, with the shape of each message's
// parameters (GVariant type strings). Both processes include this header, so
// the two sides cannot drift apart. Plain constants: no GTK or WebKit here.

#include <cstdint>

namespace qvb::web::engine {

// The isolated script world of the bridge's install script; the page cannot
// see into it.
inline constexpr const char* kBridgeWorldName = "qvb-bridge";

// Web process → app: a page posted a script message: (handler name, body
// JSON, is main frame, security origin, frame address, frame document id).
inline constexpr const char* kScriptMessageName = "qvb.script-message";
inline constexpr const char* kScriptMessageType = "(ssbsss)";

// App → web process: a script for one frame's document: (frame id,
// generation, script). The reply: (status, result JSON or error text).
inline constexpr const char* kEvaluateInFrameName = "qvb.evaluate-in-frame";
inline constexpr const char* kEvaluateInFrameType = "(tts)";
inline constexpr const char* kEvaluateInFrameReplyType = "(us)";
enum EvaluateStatus : std::uint32_t { kEvaluated = 0, kException = 1, kNoSuchFrame = 2 };

// Web process → app: the main frame's document moved to another address
// without a new document (a fragment, history.pushState): (address).
inline constexpr const char* kSameDocumentUrlName = "qvb.same-document-url";
inline constexpr const char* kSameDocumentUrlType = "(s)";

// Web process → app: the main frame's page scrolled or changed size:
// (offset x, offset y, content width, content height), in CSS pixels.
inline constexpr const char* kPageScrollName = "qvb.page-scroll";
inline constexpr const char* kPageScrollType = "(dddd)";

// App → web process: scroll the main frame's page to (x, y). The reply is a
// kPageScrollType report of where the page is then.
inline constexpr const char* kScrollPageName = "qvb.scroll-page";
inline constexpr const char* kScrollPageType = "(dd)";

// App → every web process of a pool, and the initialisation data of those
// started later: which subresource requests the app takes from the engine
// (web/ResourceRoutes.h): ((scheme, address-key pattern)..., cached
// addresses...). A request taken is moved to the private scheme
// kPrivateSchemePrefix + its scheme, which the app serves.
inline constexpr const char* kResourceRoutesName = "qvb.resource-routes";
inline constexpr const char* kResourceRoutesType = "(a(ss)as)";

}  // namespace qvb::web::engine
