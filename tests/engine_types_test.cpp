// A type's hooks and capabilities come from its class at registration; a new
// widget or collider type works with the pointer, typed text, play scripts
// and picking without any other code knowing it. A name registered twice is
// refused.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/physics2d.h"
#include "platform/registry.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

std::vector<std::string> g_log;

// The program's own types: those registered before any test adds its own.
const size_t kProgramTypes = (register_all(), registry().all().size());

// A new widget: a UI element whose text takes typed text once pressed.
class NameTag : public UiElement, public TakesTypedText {
 public:
  static void declare(Decl<NameTag>& d) {
    declare_rect(d);
    d.field("text", &NameTag::text, "the name shown");
    d.op("set_text", &NameTag::set_text);
  }
  void ui_down() override { Engine::of(world()).ui().focused = object().ref(); }
};

// A new collider: a box that the pointer picks like any other.
class Pad : public BoxCollider2D {
 public:
  static void declare(Decl<Pad>& d) { d.field("size", &Pad::size, "width and height in world units"); }
};

// Overrides two hooks: only those two are called.
class TwoHooks : public Component {
 public:
  static void declare(Decl<TwoHooks>&) {}
  void pointer_down() override { g_log.push_back(object().name() + ":down"); }
  void trigger_stay(Object&) override {}
};

class Other : public Component {
 public:
  static void declare(Decl<Other>&) {}
};

class Types : public ::testing::Test {
 protected:
  void SetUp() override {
    add_test_type<NameTag>("test_name_tag");
    add_test_type<Pad>("test_pad");
    add_test_type<TwoHooks>("test_two_hooks");
    g_log.clear();
  }
};

TEST_F(Types, CapabilitiesFollowTheClass) {
  struct Case {
    const char* type;
    bool text, typed, ui, collider;
    Look look;
  } cases[] = {
      {"sprite", false, false, false, false, Look::Sprite},
      {"text_label", true, false, true, false, Look::Label},
      {"rich_text_label", true, false, true, false, Look::RichLabel},
      {"text_input", true, true, true, false, Look::Input},
      {"rich_text_input", true, true, true, false, Look::RichInput},
      {"button", false, false, true, false, Look::Button},
      {"image", false, false, true, false, Look::Image},
      {"ui_events", false, false, true, false, Look::None},
      {"box_collider_2d", false, false, false, true, Look::None},
      {"circle_collider_2d", false, false, false, true, Look::None},
      {"camera", false, false, false, false, Look::None},
      {"test_name_tag", true, true, true, false, Look::None},
      {"test_pad", false, false, false, true, Look::None},
  };
  for (const Case& c : cases) {
    const TypeInfo* t = registry().find(c.type);
    ASSERT_TRUE(t) << c.type;
    EXPECT_EQ(t->caps.text != nullptr, c.text) << c.type;
    EXPECT_EQ(t->caps.typed, c.typed) << c.type;
    EXPECT_EQ(t->caps.ui != nullptr, c.ui) << c.type;
    EXPECT_EQ(t->caps.collider2d != nullptr, c.collider) << c.type;
    EXPECT_EQ(t->caps.look, c.look) << c.type;
  }
  EXPECT_EQ(registry().find("test_two_hooks")->hooks, uint32_t(H_PDOWN | H_TSTAY));
}

// The capability functions adjust to the base inside a class with more than one base.
TEST_F(Types, ACapabilityReachesTheRightBase) {
  Harness h(R"({"objects":[{"id":"t","name":"t","components":[{"type":"test_name_tag","text":"Ana"}]}]})");
  h.start();
  Component* c = h.find("t")->components()[0].get();
  auto* tag = static_cast<NameTag*>(c);
  EXPECT_EQ(as_text(c), static_cast<HasText*>(tag));
  EXPECT_EQ(as_ui(c), static_cast<UiElement*>(tag));
  EXPECT_EQ(as_collider2d(c), nullptr);
  EXPECT_EQ(as_text(c)->text, "Ana");
}

TEST_F(Types, ANewWidgetAndColliderWorkWithPointerTextAndScripts) {
  Harness h(R"({"objects":[
    {"id":"cam","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"tag","name":"Tag","components":[{"type":"test_name_tag","width":2,"height":1,"text":"Ana"}]},
    {"id":"pad","name":"Pad","position":[3,0,0],"components":[{"type":"test_pad","size":[1,1]},{"type":"test_two_hooks"}]}]})");
  h.start();
  EXPECT_EQ(h.play("expect text Tag Ana\n"
                   "type Tag \" Budi\"\n"
                   "expect text Tag \"Ana Budi\"\n"
                   "tap Pad\n"    // a press elsewhere takes the focus away
                   "backspace\n"
                   "expect text Tag \"Ana Budi\"\n"
                   "tap Tag\n"    // its own press focuses it
                   "backspace\n"
                   "expect text Tag \"Ana Bud\"\n"),
            std::vector<std::string>{});
  EXPECT_EQ(g_log, std::vector<std::string>{"Pad:down"});
}

TEST_F(Types, ANameOrAClassRegisteredTwiceIsRefused) {
  size_t before = registry().all().size();
  const TypeInfo* label = registry().find("text_label");
  try {
    registry().add<Other>("text_label");
    ADD_FAILURE() << "a second text_label was accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "component type \"text_label\" is registered twice");
  }
  try {
    registry().add<Pad>("test_pad_again");
    ADD_FAILURE() << "a class was accepted under a second name";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "one class is registered as both \"test_pad\" and \"test_pad_again\"");
  }
  EXPECT_EQ(registry().all().size(), before);
  EXPECT_EQ(registry().find("text_label"), label);
  EXPECT_EQ(registry().find("test_pad_again"), nullptr);
  EXPECT_EQ(TypeTag<Other>::info, nullptr);
}

// A scene designer reads every field's meaning and unit in the schema; a new
// type without them fails here.
TEST(FieldDocs, EveryEditorSetFieldOfEveryTypeHasADescription) {
  register_all();
  std::vector<std::string> missing;
  for (size_t i = 0; i < kProgramTypes; ++i) {
    const TypeInfo* t = registry().all()[i];
    for (const FieldInfo& f : t->fields)
      if (f.editor && f.desc.find_first_not_of(' ') == std::string::npos) missing.push_back(t->name + "." + f.name);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
}  // namespace taman::test
