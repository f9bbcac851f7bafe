#pragma once
// A headless collection view with a vertical flow layout: items of the sizes
// its delegate gives, in lines that wrap at its width, in sections with a
// header above each. Cells and headers exist only for what meets the visible
// bounds; one that scrolls out (or every one, on reloadData) goes to a pool
// per reuse identifier and dequeue hands it out again before making a new
// one. Trace: "collection reload", one "collection section" per section and
// one "collection cell" per cell shown. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

namespace qvb::ui {

class CollectionView;

// A header (or any supplementary view) of a section.
class CollectionReusableView : public View {
 public:
  CollectionReusableView() = default;
  std::string className() const override { return "UICollectionReusableView"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called before the collection view hands the view out again.
  virtual void prepareForReuse() {}

 private:
  friend class CollectionView;
  std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  CollectionViewCell();
  std::string className() const override { return "UICollectionViewCell"; }
  // Holds the cell's content; it follows the cell's size.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<View> contentView_;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;
using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";

// Items and cells; the collection view holds it weakly.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual std::int64_t numberOfSectionsInCollectionView(CollectionView& /*collectionView*/) { return 1; }
  virtual std::int64_t collectionViewNumberOfItemsInSection(CollectionView& collectionView,
                                                            std::int64_t section) = 0;
  virtual CollectionViewCellPtr collectionViewCellForItemAtIndexPath(CollectionView& collectionView,
                                                                     const IndexPath& indexPath) = 0;
  // A section header; asked only for a header of non-zero size.
  virtual CollectionReusableViewPtr collectionViewViewForSupplementaryElementOfKind(
      CollectionView& /*collectionView*/, const std::string& /*kind*/, const IndexPath& /*indexPath*/) {
    return nullptr;
  }
};

// Sizes, gaps and taps; each member keeps the layout's value unless
// overridden (a negative answer, or std::nullopt, means "the layout's").
// Held weakly; it also hears the scroll events. IndexPath's row is the item.
class CollectionViewDelegateFlowLayout : public ScrollViewDelegate {
 public:
  virtual std::optional<Size> collectionViewSizeForItemAtIndexPath(CollectionView& /*collectionView*/,
                                                                   const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> collectionViewInsetForSectionAtIndex(CollectionView& /*collectionView*/,
                                                                         std::int64_t /*section*/) {
    return std::nullopt;
  }
  virtual double collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView& /*collectionView*/,
                                                                   std::int64_t /*section*/) {
    return -1;
  }
  virtual double collectionViewMinimumInteritemSpacingForSectionAtIndex(CollectionView& /*collectionView*/,
                                                                        std::int64_t /*section*/) {
    return -1;
  }
  virtual std::optional<Size> collectionViewReferenceSizeForHeaderInSection(
      CollectionView& /*collectionView*/, std::int64_t /*section*/) {
    return std::nullopt;
  }
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                                      const IndexPath& /*indexPath*/) {}
};

// The layout's defaults, as the platform's flow layout has them.
struct CollectionViewFlowLayout {
  Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset{0, 0, 0, 0};
  Size headerReferenceSize{0, 0};
};

class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<CollectionViewCellPtr()>;
  using ViewFactory = std::function<CollectionReusableViewPtr()>;

  explicit CollectionView(CollectionViewFlowLayout layout = {});
  CollectionView(Rect frame, CollectionViewFlowLayout layout);
  std::string className() const override { return "UICollectionView"; }

  CollectionViewFlowLayout& collectionViewLayout() { return layout_; }

  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  std::shared_ptr<CollectionViewDelegateFlowLayout> collectionDelegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setCollectionDelegate(const std::shared_ptr<CollectionViewDelegateFlowLayout>& delegate);

  void registerCellClass(const std::string& identifier, CellFactory factory);
  template <class Cell>
  void registerCellClass(const std::string& identifier) {
    registerCellClass(identifier, [] { return std::make_shared<Cell>(); });
  }
  void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier,
                                      ViewFactory factory);

  // A pooled cell of the identifier (after prepareForReuse), or a new one;
  // none (and logged) for an unregistered identifier.
  CollectionViewCellPtr dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                               const IndexPath& indexPath);
  CollectionReusableViewPtr dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                   const std::string& identifier,
                                                                   const IndexPath& indexPath);

  // Asks the data source and delegate again for everything.
  void reloadData();
  // Items added at the ends of their sections: only they are asked for
  // their sizes, the cells on screen stay and the rest is laid out again.
  // Anything else (or a count that does not match) reloads. Traced
  // "collection insert S items=N".
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  std::int64_t numberOfSections() const { return static_cast<std::int64_t>(sections_.size()); }
  std::int64_t numberOfItemsInSection(std::int64_t section) const;
  // In content coordinates; empty for an item that does not exist.
  Rect frameForItemAtIndexPath(const IndexPath& indexPath) const;
  Rect frameForHeaderInSection(std::int64_t section) const;
  CollectionViewCellPtr cellForItemAtIndexPath(const IndexPath& indexPath) const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::vector<CollectionViewCellPtr> visibleCells() const;
  CollectionReusableViewPtr headerInSection(std::int64_t section) const;
  // How many cells it has made; reuse keeps it near the visible items.
  std::size_t cellsMade() const { return cellsMade_; }

  // ---- Test driver: a finger taps an item (ignored when it does not exist) ----
  void testSelectItem(const IndexPath& indexPath);

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    Rect header;
    std::vector<Rect> items;
    double end = 0;           // where the next section starts
    std::vector<Size> sizes;  // the items' sizes, as the delegate gave them
  };
  Section layoutSection(std::int64_t s, double top, const std::vector<Size>& sizes) const;
  void tile();
  bool exists(const IndexPath& p) const;

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegateFlowLayout> delegate_;
  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::string, ViewFactory> viewFactories_;
  std::map<std::string, std::vector<CollectionViewCellPtr>> cellPool_;
  std::map<std::string, std::vector<CollectionReusableViewPtr>> viewPool_;
  std::map<IndexPath, CollectionViewCellPtr> visible_;
  std::map<std::int64_t, CollectionReusableViewPtr> headers_;
  std::vector<Section> sections_;
  std::size_t cellsMade_ = 0;
  double laidOutWidth_ = -1;
  bool loaded_ = false;
  bool tiling_ = false;
};

}  // namespace qvb::ui
