# Build settings. Each is only the default of the settings object the app
# context holds, so tests can point hosts at 127.0.0.1.

set(QVB_CONFIG_KEY "Qvb7Dev2Key9Ab3x" CACHE STRING
    "Key of the enciphered configuration: 16 ASCII letters and digits")
set(QVB_CONFIG_IV "qvbdevivabcdefgh" CACHE STRING
    "Initialisation vector of the configuration: 16 lower-case ASCII letters")
set(QVB_BUILDER_HOST "https://app.qvb.example" CACHE STRING
    "Base address of the builder platform")
set(QVB_REACHABILITY_HOST "www.qvb.example" CACHE STRING
    "Host name the reachability probe resolves")
set(QVB_LOGO_HOST "https://logo.qvb.example" CACHE STRING
    "Base address of the outside logo image cached at start-up")
set(QVB_FACE_CLOUD_HOST "https://face.qvb.example" CACHE STRING
    "Base address of the face cloud whose access token start-up fetches")
set(QVB_DES_IV "qvbDes01" CACHE STRING
    "Initialisation vector of the DES text cipher: 8 ASCII letters and digits")
set(QVB_TRUSTED_CA "" CACHE STRING
    "PEM file of the certificate authorities https servers are checked against; empty: the system's")
set(QVB_SIGN_IN_HOST "https://passport.signin.example" CACHE STRING
    "Scheme and host of the outside sign-in service whose /api/appd/logind pages never load")
set(QVB_QQ_WEB_CHAT_HOST "wpa.qq.com" CACHE STRING
    "Host name of QQ's web chat, whose links open a chat in the QQ app")
set(QVB_WECHAT_API_HOST "https://api.wechat.example" CACHE STRING
    "Base address of the WeChat open platform (token and user information)")
set(QVB_QQ_API_HOST "https://graph.qq.example" CACHE STRING
    "Base address of the QQ open platform (the union identifier)")
set(QVB_WEIBO_API_HOST "https://api.weibo.example" CACHE STRING
    "Base address of the Weibo API (the user's profile)")
set(QVB_ONE_KEY_GATEWAY_HOST "https://gateway.onekey.example:6016" CACHE STRING
    "Base address of the carriers' number-query gateway")
set(QVB_AUTH_HOST "https://auth.qvb.example" CACHE STRING
    "Base address of the builder platform's authentication server (SMS codes, login records)")
set(QVB_RECEIPT_HOST "https://buy.store.example" CACHE STRING
    "Base address of the store's receipt verification")
set(QVB_RECEIPT_SANDBOX_HOST "https://sandbox.store.example" CACHE STRING
    "Base address of the store's sandbox receipt verification")

if(NOT QVB_CONFIG_KEY MATCHES "^[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$")
  message(FATAL_ERROR "QVB_CONFIG_KEY must be exactly 16 ASCII letters and digits (got \"${QVB_CONFIG_KEY}\")")
endif()
if(NOT QVB_CONFIG_IV MATCHES "^[a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z][a-z]$")
  message(FATAL_ERROR "QVB_CONFIG_IV must be exactly 16 lower-case ASCII letters (got \"${QVB_CONFIG_IV}\")")
endif()

if(NOT QVB_DES_IV MATCHES "^[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$")
  message(FATAL_ERROR "QVB_DES_IV must be exactly 8 ASCII letters and digits (got \"${QVB_DES_IV}\")")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
