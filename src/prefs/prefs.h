#pragma once
// Components that write, show and clear values of the settings store.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/trigger_switches.h"
#include "platform/ui.h"

namespace taman {

// Writes lists of key-value pairs: fixed values, or the texts of input fields.
class set_perf : public Switched<set_perf, ActAt<At::Start, When::OnStart>, ActAt<At::PointerDown, When::OnDown>,
                                 ActAt<At::PointerUp, When::OnUp>> {
 public:
  std::vector<std::string> perf_int;
  std::vector<int> value_int;
  std::vector<std::string> perf_float;
  std::vector<float> value_float;
  std::vector<std::string> perf_string;
  std::vector<std::string> value_string;
  std::vector<std::string> perf_string_field;
  std::vector<CompRef<TextInput>> value_field;
  std::vector<std::string> perf_string_tmp_field;
  std::vector<CompRef<RichTextInput>> value_tmp_field;

  void set_int() { write_int(); }
  void set_float() { write_float(); }
  void set_string() { write_string(); }
  void set_string_field() { write_string_field(); }
  void set_string_tmp_field() { write_string_tmp_field(); }

  // Before the first frame the fixed values only; on the pointer every list.
  void act(At at);
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<set_perf>& d);

 private:
  // Each returns false when it stopped at a key without a value; the trigger
  // that ran it then stops too.
  bool write_int();
  bool write_float();
  bool write_string();
  bool write_string_field();
  bool write_string_tmp_field();
  bool write_all();
  bool short_list(const char* keys, size_t at, const char* values);
};

// Shows one stored value between two texts, each time its object becomes active.
class get_perf : public Component {
 public:
  CompRef<TextLabel> teks;
  CompRef<TextInput> field;
  CompRef<RichTextInput> tmp_field;
  std::string teksbefore;
  std::string perf_name;
  std::string teksafter;
  bool integer = false;
  bool String = false;
  bool Float = false;  // not consulted: a float is read whenever neither String nor integer is set
  bool fieldtext = false;
  bool fieldtmp = false;

  // The text it shows for the store's current value.
  std::string shown_text();
  void on_enable() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<get_perf>& d);
};

// Clears the store except the name, the attendance number and the music flag.
class del_perf : public Switched<del_perf, ActAt<At::Enable, When::OnStart>, ActAt<At::PointerDown, When::OnDown>,
                                 ActAt<At::PointerUp, When::OnUp>> {
 public:
  void reset();
  void act() { reset(); }
  static void declare(Decl<del_perf>& d);
};

}  // namespace taman
