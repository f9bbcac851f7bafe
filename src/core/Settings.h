#pragma once
// Settings fixed at build time. Each is only a default: tests point the hosts
// at 127.0.0.1.

#include <string>

#include "BuildSettings.h"

namespace qvb {

struct Settings {
  // Key and initialisation vector of the enciphered configuration.
  std::string configKey = QVB_DEFAULT_CONFIG_KEY;
  std::string configIV = QVB_DEFAULT_CONFIG_IV;
  // Base address of the builder platform's servers.
  std::string builderHost = QVB_DEFAULT_BUILDER_HOST;
  // Host name whose reachability decides "no network".
  std::string reachabilityHost = QVB_DEFAULT_REACHABILITY_HOST;
  // Base address of the outside logo image cached at start-up.
  std::string logoHost = QVB_DEFAULT_LOGO_HOST;
  // Base address of the face cloud (access token, face requests).
  std::string faceCloudHost = QVB_DEFAULT_FACE_CLOUD_HOST;
  // Initialisation vector of the DES text cipher (8 bytes).
  std::string desIV = QVB_DEFAULT_DES_IV;
  // PEM file of the certificate authorities the HTTP client trusts; empty:
  // the system's store. Tests point it at their own authority.
  std::string trustedCa = QVB_DEFAULT_TRUSTED_CA;
  // Scheme and host of the outside sign-in service; its "/api/appd/logind"
  // page is never loaded.
  std::string signInHost = QVB_DEFAULT_SIGN_IN_HOST;
  // Host name of QQ's web chat: links holding it open a chat in the QQ app.
  std::string qqWebChatHost = QVB_DEFAULT_QQ_WEB_CHAT_HOST;
  // Seconds the Wi-Fi MAC question waits for the phone's mDNS answer.
  std::string mdnsTimeout = "1";
  // Where the kernel's sysfs and procfs trees are (interfaces, routes,
  // motion sensors); tests point them at fixture trees.
  std::string sysfsRoot = "/sys";
  std::string procRoot = "/proc";
  // API key of the second location client: six groups of five upper-case
  // letters and digits joined by hyphens.
  std::string tencentLocationKey = "QVB00-DEV00-LOC00-KEY00-00000-00000";

  // The outside login, share and payment services' servers; their paths are
  // the services' own.
  std::string weChatApiHost = QVB_DEFAULT_WECHAT_API_HOST;
  std::string qqApiHost = QVB_DEFAULT_QQ_API_HOST;
  std::string weiboApiHost = QVB_DEFAULT_WEIBO_API_HOST;
  std::string oneKeyGatewayHost = QVB_DEFAULT_ONE_KEY_GATEWAY_HOST;
  std::string authHost = QVB_DEFAULT_AUTH_HOST;
  std::string receiptHost = QVB_DEFAULT_RECEIPT_HOST;
  std::string receiptSandboxHost = QVB_DEFAULT_RECEIPT_SANDBOX_HOST;
  // Scheme and host of the store's public lookup service ("/lookup?id=").
  std::string appStoreHost = "https://itunes.apple.com";
};

}  // namespace qvb
