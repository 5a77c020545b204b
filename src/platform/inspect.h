#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// The live inspector's model, shared by the window, the web page and the
// play scripts' `dump` and `inspect` lines: the scene's tree, the selection,
// every value of the selected object as text (read from the declarations),
// edits by text through the same declarations, moving an object, and saving
// the changes back into the scene file.
//
// Rules:
// - Everything is read live: a tree or a value is what the world holds now.
// - The selection and the collapsed branches are kept by object path too, so
//   they survive a reload of the scene (the objects are new ones then).
// - An edit that does not load leaves the value as it was and says why.
// - Saving writes only the values changed through the inspector, each into
//   its object's entry of the scene file, as the saver writes it; the rest of
//   the file keeps its text. A change that cannot be written (an object made
//   while the scene ran, a reference to an object the file cannot name) stops
//   the save before anything is written.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "handle.h"
#include "math.h"
#include "reflect.h"

namespace taman {

class World;
class Object;
class Component;
struct ScriptCommand;

// One row of the tree.
struct InspectRow {
  ObjRef object;
  int depth = 0;             // 0 for a root
  bool has_children = false;
  bool collapsed = false;    // its children are not listed
  bool active = true;        // active in the hierarchy; greyed when not
  std::string name;
};

// One value of the selected object: an object key (position, scale...) or a
// component's field or private state.
struct InspectField {
  std::string name;          // the key or field name
  std::string value;         // as text: numbers shortest, strings quoted, lists in brackets
  std::string desc;          // the declaration's one line
  Kind kind = Kind::Bool;    // what an edit takes
  bool state = false;        // private state: shown, never edited or saved
  bool editable = false;
  std::vector<std::string> choices;  // an enum's names, or false/true
};

// The object's own keys (component < 0) or one component.
struct InspectSection {
  int component = -1;        // index among the object's components
  std::string title;         // "object", or the component's type name
  bool enabled = true;
  std::vector<InspectField> fields;
};

class Inspector {
 public:
  explicit Inspector(World& w);

  bool is_open() const { return open_; }
  void set_open(bool on) { open_ = on; }

  // Call once a frame: after a reload the selection is found again by its path.
  void follow();

  // The tree in hierarchy order, without the children of collapsed rows.
  std::vector<InspectRow> tree();
  void toggle_collapsed(const Object& o);

  Object* selected();
  void select(Object* o);  // null clears

  // The object drawn under a screen point (pixels, origin bottom left): a UI
  // element, else a collider, else the topmost sprite; null if none.
  Object* under(Vec3 screen);
  // The screen box (pixels, origin bottom left) an object takes on screen;
  // false when it shows nothing there.
  bool screen_box(const Object& o, float& x0, float& y0, float& x1, float& y1);

  std::vector<InspectSection> sections(const Object& o);
  // The object as text, as the window shows it: its path, then each
  // section's values with their descriptions.
  std::vector<std::string> dump(const Object& o);

  // Sets a value from text: for a component field "TYPE.FIELD" (or a
  // section's index and a field name), for the object's own keys the key's
  // name. Strings and enum names are taken as written; other values are
  // JSON, and a bare word is a string (an object's name for a reference).
  // False with `problem` when the text is not a value of the field.
  bool edit(Object& o, const std::string& what, const std::string& text, std::string& problem);
  bool edit(Object& o, int component, const std::string& field, const std::string& text, std::string& problem);
  // Moves the object to a world position (its z kept), as a drag does.
  void move(Object& o, Vec3 world);

  // Values changed and not yet saved.
  size_t unsaved() const { return changes_.size(); }
  // Writes the changes into the current scene's file (with none, leaves it
  // alone). False with one line per problem (nothing written then).
  bool save(std::vector<std::string>& problems);
  // False: save() refuses, for runs that must never write the app's files
  // (the web page's packed copy, a fuzzer's scripts).
  bool saving = true;
  // Told the file's path after a save: the hot reload takes the file as read.
  std::function<void(const std::string& path)> on_saved;

 private:
  struct Change {
    ObjRef object;
    uint32_t index, gen;  // the object's, kept for the order after it is gone
    int component;        // -1: an object key
    std::string field;
    bool operator<(const Change& o) const;
  };
  void note(Object& o, int component, const std::string& field);
  Object* find_path(const std::string& path);

  World& w_;
  bool open_ = false;
  ObjRef sel_;
  std::string sel_path_;
  uint64_t serial_ = 0;
  std::set<std::string> collapsed_;  // by path
  std::set<Change> changes_;
};

// The play scripts' `inspect ...` lines (open, close, tap, drag, set, save,
// selected) and `dump ["OBJECT"]`, for add_script_command.
ScriptCommand inspect_script_command();
ScriptCommand dump_script_command();

}  // namespace taman
