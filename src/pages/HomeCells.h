#pragma once
// The home page's cells: one class per reuse identifier of
// MainViewController::cellArray(), each item's size, and the hand-out of a
// configured cell for an item. Main thread.

#include <cstddef>
#include <memory>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "ui/CollectionView.h"

namespace qvb {

class MainViewController;

// Registers every cell class under its reuse identifier.
void registerHomeCells(ui::CollectionView& collectionView);
// The item's size by its section's row tag.
ui::Size homeItemSize(const LayoutBlockEntry& entry, std::size_t item, const LayoutMetrics& metrics);
// The dequeued cell for the item, configured with its model; taps on its
// pictures go to `page`.
ui::CollectionViewCellPtr homeCell(ui::CollectionView& collectionView, const LayoutBlockEntry& entry,
                                   const ui::IndexPath& indexPath,
                                   const std::shared_ptr<MainViewController>& page,
                                   const LayoutMetrics& metrics);
// The card look: white, corner radius 10, clipped; off clears it.
void cellBgColorWithCell(ui::CollectionViewCell& cell, bool card);

}  // namespace qvb
