#pragma once
// The location clients of the two map providers: set up with their own
// options (coordinate type, time-outs, API key), a distance filter, start
// and stop, positions and failures to a delegate on the main thread. The
// stand-in reports no position; FakeLocationClient plays the provider.

#include <memory>
#include <optional>
#include <string>

#include "device/LocationManager.h"
#include "foundation/Value.h"
#include "sdk/Call.h"

namespace qvb::sdk {

struct Position {
  double latitude = 0;
  double longitude = 0;
};

class LocationClient;

class LocationClientDelegate {
 public:
  virtual ~LocationClientDelegate() = default;
  // An update; nullopt when it carries no position.
  virtual void didUpdateLocation(LocationClient& client, const std::optional<Position>& position) {}
  virtual void didFailWithError(LocationClient& client, const std::string& error) {}
  // The client starts without the app's location permission: the delegate
  // asks `manager` (the platform's, which the client locates with) for it.
  virtual void locationClientNeedsAuthorization(LocationClient& client, dev::LocationManager& manager) {}
};

class LocationClient {
 public:
  explicit LocationClient(std::string name) : name_(std::move(name)) {}
  virtual ~LocationClient() = default;

  // The client's name in calls and the trace ("location.first", ...).
  const std::string& name() const { return name_; }
  void setDelegate(std::weak_ptr<LocationClientDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationClientDelegate> delegate() const { return delegate_.lock(); }
  // The provider's own options ("coordinateType", "apiKey", ...); secrets are
  // masked wherever the call is written down.
  virtual void configure(const fnd::Value& options);
  const fnd::Value& options() const { return options_; }
  // Metres between reported positions; <= 0: none.
  void setDistanceFilter(double metres);
  double distanceFilter() const { return distanceFilter_; }
  void setAllowsBackgroundLocationUpdates(bool allow) { background_ = allow; }
  bool allowsBackgroundLocationUpdates() const { return background_; }
  void setPausesLocationUpdatesAutomatically(bool pauses) { pauses_ = pauses; }
  // The platform's manager whose permission the client needs (the first
  // provider's client locates through it); without one the client never
  // asks. A start while the permission is not determined asks the delegate
  // first.
  void setAuthorizationManager(std::weak_ptr<dev::LocationManager> manager) {
    authorizationManager_ = std::move(manager);
  }
  virtual void startUpdatingLocation();
  virtual void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

  static Call configureCall(const std::string& client, const fnd::Value& options);

 protected:
  // An update from the provider, held back by the distance filter.
  void deliver(const std::optional<Position>& position);
  void deliverFailure(const std::string& error);

 private:
  std::string name_;
  std::weak_ptr<LocationClientDelegate> delegate_;
  std::weak_ptr<dev::LocationManager> authorizationManager_;
  fnd::Value options_ = fnd::Value::object();
  double distanceFilter_ = 0;
  bool background_ = false;
  bool pauses_ = true;
  bool updating_ = false;
  std::optional<Position> lastReported_;
};

// A phone without the provider's service: calls are written down, no
// position ever comes.
class StandInLocationClient final : public LocationClient {
 public:
  using LocationClient::LocationClient;
};

// Plays the provider: positions and failures while started.
class FakeLocationClient final : public LocationClient {
 public:
  using LocationClient::LocationClient;
  void moveTo(const Position& position) { deliver(position); }
  // An update that carries no position.
  void emptyUpdate() { deliver(std::nullopt); }
  void fail(const std::string& error) { deliverFailure(error); }
};

}  // namespace qvb::sdk
