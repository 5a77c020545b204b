/*
 * Keeps the component types that scene loading looks up by name, and words the messages for names
 * that match nothing. Those messages read the live registry, so they can suggest only types added
 * before the call.
 */
#include "registry.h"

#include "animator.h"
#include "audio_source.h"
#include "camera.h"
#include "physics2d.h"
#include "physics3d.h"
#include "sprite.h"
#include "ui.h"
#include "widgets.h"
#include "video_player.h"
#include "suggest.h"
#include "escape.h"

namespace taman {

// Built on the first call, so code running during static initialisation can use it too.
Registry& registry() {
  static Registry r;
  return r;
}

std::string unknown_component(std::string_view name) {
  std::vector<std::string_view> names;
  for (const TypeInfo* t : registry().all()) names.push_back(t->name);
  return "unknown component " + quoted_value(name) + did_you_mean(name, names);
}

std::string unknown_operation(const TypeInfo& type, std::string_view name) {
  std::vector<std::string_view> names;
  std::string all;
  for (const OpInfo& op : type.ops) {
    names.push_back(op.name);
    // The separator depends on what is gathered so far: operations "a" and "b" give "a, b".
    all += (all.empty() ? "" : ", ") + op.name;
  }
  return type.name + " has no operation " + quoted_value(name) + did_you_mean(name, names) +
         (all.empty() ? "; it has no operations" : "; its operations: " + all);
}

// Call once per program: add() also marks the class itself, so a second call throws even with
// another Registry. Scene files match these strings in "type", so renaming one breaks existing
// scenes.
void register_platform(Registry& r) {
  r.add<Camera>("camera");
  r.add<Sprite>("sprite");
  r.add<BoxCollider2D>("box_collider_2d");
  r.add<CircleCollider2D>("circle_collider_2d");
  r.add<BoxCollider>("box_collider");
  r.add<SphereCollider>("sphere_collider");
  r.add<Rigidbody>("rigidbody");
  r.add<AudioSource>("audio_source");
  r.add<Animator>("animator");
  r.add<TextLabel>("text_label");
  r.add<RichTextLabel>("rich_text_label");
  r.add<TextInput>("text_input");
  r.add<RichTextInput>("rich_text_input");
  r.add<Button>("button");
  r.add<Image>("image");
  r.add<UiEvents>("ui_events");
  r.add<VerticalLayout>("vertical_layout");
  r.add<Slider>("slider");
  r.add<ScrollBar>("scroll_bar");
  r.add<ScrollView>("scroll_view");
  r.add<VideoPlayer>("video_player");
}

}  // namespace taman
