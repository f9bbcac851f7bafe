#pragma once
// The phone's camera as the system asks about it: whether the user lets the
// app use it, and whether the phone has one at all. Main thread only.

namespace qvb::dev {

// Whether the app may use the camera. NotDetermined: the user was never
// asked; Restricted: the phone's owner forbids it, and the user cannot change
// that.
enum class CameraAuthorization { NotDetermined, Restricted, Denied, Authorized };

class Camera {
 public:
  virtual ~Camera() = default;
  virtual CameraAuthorization authorizationStatus() const = 0;
  // False: no video device can be opened, whatever the authorisation says.
  virtual bool hasCamera() const = 0;
};

// A phone without a camera, whose user was never asked.
class NoCamera final : public Camera {
 public:
  CameraAuthorization authorizationStatus() const override { return CameraAuthorization::NotDetermined; }
  bool hasCamera() const override { return false; }
};

// Answers what it is told; starts as NoCamera does.
class FakeCamera final : public Camera {
 public:
  CameraAuthorization authorizationStatus() const override { return status_; }
  bool hasCamera() const override { return present_; }
  void setAuthorizationStatus(CameraAuthorization status) { status_ = status; }
  void setHasCamera(bool present) { present_ = present; }

 private:
  CameraAuthorization status_ = CameraAuthorization::NotDetermined;
  bool present_ = false;
};

}  // namespace qvb::dev
