#include "game/promo/scroll_list.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void ScrollList::onDrag(const engine::PointerEventData& e) {
  const engine::Canvas* canvas = engine::canvasOf(gameObject());
  const float scale = canvas ? canvas->scaleFactor(e.screen) : 1;
  scrollBy((lastX_ - e.position.x) / (scale > 0 ? scale : 1));
  lastX_ = e.position.x;
}

void ScrollList::scrollBy(float canvasUnits) {
  offset_ += canvasUnits;
}

bool ScrollList::isLaidOut(const engine::GameObject& row, float width) const {
  if (!laid_ || laid_->offset != offset_ || laid_->width != width ||
      laid_->itemWidth != itemWidth || laid_->spacing != spacing ||
      laid_->items.size() != row.childCount())
    return false;
  // A destroyed entry's handle reads empty, so a new entry in its place counts as a change.
  for (std::size_t i = 0; i < laid_->items.size(); ++i)
    if (laid_->items[i].get() != row.child(i)) return false;
  return true;
}

void ScrollList::lateUpdate() {
  engine::GameObject* row = content.get();
  const auto* viewport = getComponent<engine::RectTransform>();
  if (!row || !viewport) return;
  const float width = viewport->sizeDelta.x;
  const float step = itemWidth + spacing;
  const int n = static_cast<int>(row->childCount());
  // The row stops at its ends: the first entry at the left edge, the last at the right.
  const float rowWidth = n * step - spacing;
  offset_ = std::clamp(offset_, 0.0f, std::max(0.0f, rowWidth - width));
  if (isLaidOut(*row, width)) return;
  Layout& laid = laid_.emplace(Layout{offset_, width, itemWidth, spacing, {}});
  laid.items.reserve(static_cast<std::size_t>(n));
  const float start = -width / 2 + itemWidth / 2 - offset_;
  for (int i = 0; i < n; ++i) {
    engine::GameObject& item = *row->child(i);
    laid.items.emplace_back(&item);
    const float x = start + i * step;
    const engine::Vec3 at{x, 0, 0};
    if (item.transform().localPosition() != at) item.transform().setLocalPosition(at);
    // Only whole entries show: a cut one would hang over the viewport's edge.
    const float slack = 0.5f;
    const bool inside =
        x - itemWidth / 2 >= -width / 2 - slack && x + itemWidth / 2 <= width / 2 + slack;
    for (const auto& c : item.components())
      if (dynamic_cast<engine::Graphic*>(c.get()) || dynamic_cast<engine::Button*>(c.get()))
        if (c->enabled() != inside) c->setEnabled(inside);
  }
}
