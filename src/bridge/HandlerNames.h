#pragma once
// The script message handlers the wrapper registers on every web view, in
// the order it registers them. Only the dispatcher decides what each name's
// messages do.

namespace qvb::handler_names {

// Bridge commands from QVBJSBridge and UNIJSBridge.
inline constexpr const char* kBridge = "local_tarvex_obj";
inline constexpr const char* kUniBridge = "local_uni_obj";
// A page video to play natively.
inline constexpr const char* kVideo = "VideoIsPlaying";
// Registered; its messages are ignored.
inline constexpr const char* kNewWindows = "ATagNewWindows";

inline constexpr const char* kAll[] = {kBridge, kUniBridge, kVideo, kNewWindows};

}  // namespace qvb::handler_names
