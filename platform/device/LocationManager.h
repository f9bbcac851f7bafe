#pragma once
// The platform's location manager: the device's location services switch,
// the app's authorisation, and position updates to a delegate. The default
// is a phone with location services off; FakeLocationManager plays the
// user and the satellites. Main thread only; the delegate is called on it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvb::dev {

enum class LocationAuthorization { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

struct Location {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Location&) const = default;
};

// The distance in metres between two positions on the earth's surface.
double distanceBetween(const Location& a, const Location& b);

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {}
  virtual void didFailWithError(LocationManager& manager, const std::string& error) {}
  virtual void didChangeAuthorization(LocationManager& manager, LocationAuthorization status) {}
};

class LocationManager {
 public:
  // No filter: every fix is reported.
  static constexpr double kDistanceFilterNone = -1;
  // The best accuracy the device offers.
  static constexpr double kAccuracyBest = -1;

  virtual ~LocationManager() = default;

  // Whether location services are on for the whole device.
  virtual bool locationServicesEnabled() const = 0;
  virtual LocationAuthorization authorizationStatus() const = 0;
  virtual void requestAlwaysAuthorization() = 0;
  virtual void requestWhenInUseAuthorization() = 0;

  // As the platform does, a new delegate is told the authorisation at once.
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  double desiredAccuracy() const { return accuracy_; }
  void setDesiredAccuracy(double accuracy) { accuracy_ = accuracy; }
  // Metres a fix must lie from the last reported one; kDistanceFilterNone
  // (or any value <= 0) reports every fix.
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  bool allowsBackgroundLocationUpdates() const { return background_; }
  void setAllowsBackgroundLocationUpdates(bool allow) { background_ = allow; }
  bool pausesLocationUpdatesAutomatically() const { return pauses_; }
  void setPausesLocationUpdatesAutomatically(bool pauses) { pauses_ = pauses; }

  // Traced. Fixes reach the delegate only while updating.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

 protected:
  // A fix from the device: reported unless the filter holds it back.
  void deliver(const Location& location);
  void deliverFailure(const std::string& error);

 private:
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double accuracy_ = kAccuracyBest;
  double distanceFilter_ = kDistanceFilterNone;
  bool background_ = false;
  bool pauses_ = true;
  bool updating_ = false;
  std::optional<Location> lastReported_;
};

// Location services off; the user was never asked, and asking does nothing.
class NoLocationServices final : public LocationManager {
 public:
  bool locationServicesEnabled() const override { return false; }
  LocationAuthorization authorizationStatus() const override { return LocationAuthorization::NotDetermined; }
  void requestAlwaysAuthorization() override {}
  void requestWhenInUseAuthorization() override {}
};

// Plays the device: services on or off, the user's answer, fixes and
// failures. Starts as NoLocationServices does.
class FakeLocationManager final : public LocationManager {
 public:
  bool locationServicesEnabled() const override { return enabled_; }
  LocationAuthorization authorizationStatus() const override { return status_; }
  // Traced; a not-determined app gets the answer set by setAnswer.
  void requestAlwaysAuthorization() override;
  void requestWhenInUseAuthorization() override;

  void setLocationServicesEnabled(bool enabled) { enabled_ = enabled; }
  // Changes the status and tells the delegate.
  void setAuthorizationStatus(LocationAuthorization status);
  // What the user answers a request (none: the request stays unanswered).
  void setAnswer(std::optional<LocationAuthorization> answer) { answer_ = answer; }
  // The device moved to `location`.
  void moveTo(const Location& location) { deliver(location); }
  void fail(const std::string& error) { deliverFailure(error); }
  int authorizationRequests() const { return requests_; }

 private:
  void request(const char* kind);
  bool enabled_ = false;
  LocationAuthorization status_ = LocationAuthorization::NotDetermined;
  std::optional<LocationAuthorization> answer_;
  int requests_ = 0;
};

}  // namespace qvb::dev
