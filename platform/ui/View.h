#pragma once
// A headless view: geometry (centre, bounds, transform; the frame follows
// from them), look (alpha, hidden, background, layer), its subviews, its
// gesture recognizers and hit-testing. Nothing is drawn; tests read the tree.
// A view given a trace name reports what a person would see change of it.
// A view owns its subviews; the superview pointer is non-owning and is
// cleared when the superview goes. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Layer.h"

namespace qvb::ui {

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The platform's class name, for touch checks and traces.
  virtual std::string className() const { return "UIView"; }

  // Geometry. Setting the frame of a transformed view moves its centre by the
  // origin's change and scales its bounds by the size's change.
  Rect frame() const;
  void setFrame(const Rect& frame);
  const Rect& bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point c);
  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& t);

  // Frame shorthands: each setter changes only its own component.
  double x() const { return frame().x(); }
  double y() const { return frame().y(); }
  double width() const { return frame().width(); }
  double height() const { return frame().height(); }
  void setX(double v);
  void setY(double v);
  void setWidth(double v);
  void setHeight(double v);
  Size size() const { return frame().size; }
  void setSize(Size s);
  double centerX() const { return center_.x; }
  void setCenterX(double v) { center_.x = v; }
  double centerY() const { return center_.y; }
  void setCenterY(double v) { center_.y = v; }

  // Look.
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  const Color& backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& c);
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool c) { layer_.masksToBounds = c; }
  // The corner radius; clipping follows: on exactly when the radius is above 0.
  double cornerRadius() const { return layer_.cornerRadius; }
  void setCornerRadius(double r);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // A name that scripts and tests find the view by; never shown.
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  // A name under which changes of the hidden flag, frame and background
  // colour are traced ("view tabbar hidden=1", "view tabbar
  // frame=0,729,375,83", "view tabbar color=1,0,0,1"); empty: untraced.
  const std::string& traceName() const { return traceName_; }
  void setTraceName(std::string name);

  // Touches.
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool e) { userInteraction_ = e; }
  // The deepest visible, touchable view under `point` (in this view's
  // coordinates), or none. Hidden views, views with alpha below 0.01 and
  // views that take no touches are skipped with their subviews.
  virtual View* hitTest(Point point);
  virtual bool pointInside(Point point) const { return bounds_.contains(point); }

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  // The first view of this subtree (this one included) with the tag.
  View* viewWithTag(int tag);
  Window* window() const;
  // The controller whose view this is, if any.
  ViewController* viewController() const { return controller_; }

  // Coordinates. A null view stands for the root of this view's tree.
  Point convertPointTo(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRectTo(const Rect& r, const View* to) const;

  // Layout by frames: layoutSubviews runs in the next layout pass after
  // setNeedsLayout, or at once from layoutIfNeeded.
  void setNeedsLayout();
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  virtual void layoutSubviews() {}

  // Drawing by hand: drawRect records into the context it is given (see
  // GraphicsContext::drawView); setNeedsDisplay marks the view for it.
  virtual void drawRect(GraphicsContext& context, const Rect& rect) {}
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }

  // Gesture recognizers; the view owns them.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // Block animation: see Animation.
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});

 protected:
  virtual void didMoveToSuperview() {}

 private:
  friend class ViewController;
  friend class GraphicsContext;
  void attach(std::shared_ptr<View> view, std::size_t index);
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;
  Point toRoot(Point p) const;
  Point fromRoot(Point p) const;
  // Sets the bounds without a trace, for setters that trace once after.
  void applyBounds(const Rect& b);
  void traceFrameChange();

  Point center_;
  Rect bounds_;
  Transform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  Color background_ = Color::clear();
  Layer layer_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  int tag_ = 0;
  std::string accessibilityIdentifier_;
  std::string traceName_;
  Rect tracedFrame_;
  bool userInteraction_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  View* superview_ = nullptr;
  ViewController* controller_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace qvb::ui
