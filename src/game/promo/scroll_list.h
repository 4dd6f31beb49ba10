// A horizontal scrolling row: lays the children of `content` out left to right, moved by a drag
// on the viewport (this object) or by the step buttons, and shows only the entries that lie wholly
// inside the viewport (the others' widgets are switched off, so they neither draw nor take
// taps).
#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class ScrollList : public engine::Behaviour, public engine::PointerTarget {
  ENGINE_COMPONENT(ScrollList)
 public:
  engine::Ref<engine::GameObject> content;
  float itemWidth = 200;
  float spacing = 24;
  ENGINE_REFS(content)

  // Bound to the step buttons: one entry back or on.
  void StepBack() { scrollBy(-(itemWidth + spacing)); }
  void StepOn() { scrollBy(itemWidth + spacing); }
  float offset() const { return offset_; }

  void onPointerDown(const engine::PointerEventData& e) override { lastX_ = e.position.x; }
  void onDrag(const engine::PointerEventData& e) override;

 protected:
  void lateUpdate() override;

 private:
  // What a layout was made for: while it stays the same, the row stands as it was laid out.
  struct Layout {
    float offset = 0, width = 0, itemWidth = 0, spacing = 0;
    std::vector<engine::Ref<engine::GameObject>> items;
  };
  void scrollBy(float canvasUnits);
  bool isLaidOut(const engine::GameObject& row, float width) const;
  float offset_ = 0;  // canvas units the row has moved left
  float lastX_ = 0;
  std::optional<Layout> laid_;
};
