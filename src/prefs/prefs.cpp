/*
 * Moves values between scene objects and the world's key-value store, which is the one state the
 * three components here share. One writes paired key and value lists into it when a trigger fires,
 * one shows a stored value in a label or input on being enabled, and one empties it apart from
 * three keys. The writers stop at the first missing value and pass false up the chain, so the
 * order of the lists decides what still gets stored. The check methods report the same gaps
 * through CheckCtx, using the helpers at the top, while at run time a gap is logged and the
 * component carries on.
 */
#include "prefs.h"

#include "platform/escape.h"
#include "platform/format.h"
#include "platform/settings_keys.h"
#include "platform/world.h"

namespace taman {

namespace {

// Logs a run-time problem with the component's type and its object's quoted path, so the entry can
// be traced to one object in the scene. It throws nothing and returns nothing; the caller decides
// whether to stop.
void note(const Component& c, const std::string& what) {
  c.world().log(c.type().name + " on " + quoted_value(c.object().path()) + ": " + what);
}

// The path of a list entry: "perf_int/2".
std::string entry(const char* list, size_t i) {
  std::string out = list;
  out += '/';
  out += std::to_string(i);
  return out;
}

// A key of the register used with another type than its own.
void check_key_type(const Component& c, CheckCtx& ctx, const std::string& field, const std::string& key,
                    StoreType used) {
  // A key that is not in the register gives null and passes, so scenes may use keys of their own
  // with any type.
  const SettingsKey* k = find_settings_key(key.c_str());
  if (k && k->type != used)
    ctx.error(c, field,
              std::string("\"") + printable(key) + "\" is a " + store_type_name(k->type) + " key, used here as " +
                  store_type_name(used));
}

// Checks one key list against its value list. The length is reported once for the whole list, then
// each key's type is checked, including keys that have no value.
template <class V>
void check_pairs(const Component& c, CheckCtx& ctx, const char* keys_name, const std::vector<std::string>& keys,
                 const char* values_name, const std::vector<V>& values, StoreType type) {
  // Only a shortage is an error: 3 keys with 2 values are reported, while 3 keys with 5 values
  // pass, since the write loops run over the keys and never reach the extra values.
  if (values.size() < keys.size())
    ctx.error(c, values_name,
              "has " + std::to_string(values.size()) + " entries for the " + std::to_string(keys.size()) +
                  " keys of " + keys_name + "; every key needs a value");
  for (size_t i = 0; i < keys.size(); ++i) check_key_type(c, ctx, entry(keys_name, i), keys[i], type);
}

// Reports unset inputs among the first `used` entries, where `used` is the number of keys. With 3
// keys and 5 inputs, entries 0 to 2 are tested; with 3 keys and 2 inputs, entries 0 and 1 are, and
// check_pairs reports the shortage.
template <class F>
void check_fields(const Component& c, CheckCtx& ctx, const char* name, const std::vector<F>& fields, size_t used) {
  for (size_t i = 0; i < fields.size() && i < used; ++i)
    if (!fields[i]) ctx.error(c, entry(name, i), "the input field is not set");
}

}  // namespace

// --- set_perf ----------------------------------------------------------------

void set_perf::declare(Decl<set_perf>& d) {
  d.doc("Writes key-value lists into the settings store: the fixed lists once before the first frame "
        "(onstart), all five on the pointer press (ondown) or release (onup).");
  d.group<TriggerSwitches>(TriggerSwitches::OnStart | TriggerSwitches::OnDown | TriggerSwitches::OnUp);
  d.describe("onstart", "true: write the fixed lists (int, float, string) once, before the first frame");
  d.describe("ondown", "true: write all five lists when the pointer is pressed on the object");
  d.describe("onup", "true: write all five lists when a press on the object is released");
  d.field("perf_int", &set_perf::perf_int, "store keys for whole numbers, paired by index with value_int");
  d.field("value_int", &set_perf::value_int, "the whole numbers written, by index of perf_int");
  d.field("perf_float", &set_perf::perf_float, "store keys for decimal numbers, paired by index with value_float");
  d.field("value_float", &set_perf::value_float, "the decimal numbers written, by index of perf_float");
  d.field("perf_string", &set_perf::perf_string, "store keys for texts, paired by index with value_string");
  d.field("value_string", &set_perf::value_string, "the texts written, by index of perf_string");
  d.field("perf_string_field", &set_perf::perf_string_field,
          "store keys for texts typed into text inputs, paired with value_field");
  d.field("value_field", &set_perf::value_field,
          "text inputs whose current texts are written, by index of perf_string_field");
  d.field("perf_string_tmp_field", &set_perf::perf_string_tmp_field,
          "store keys for texts typed into rich-text inputs, paired with value_tmp_field");
  d.field("value_tmp_field", &set_perf::value_tmp_field,
          "rich-text inputs whose current texts are written, by index of perf_string_tmp_field");
  d.op("set_string", &set_perf::set_string).op("set_int", &set_perf::set_int).op("set_float", &set_perf::set_float);
  d.op("set_string_field", &set_perf::set_string_field);
  d.op("set_string_tmp_field", &set_perf::set_string_tmp_field);
}

// Logs the key without a value and returns false in every case, so that a writer can return the
// call directly and end the chain in write_all or act. `at` counts from zero.
bool set_perf::short_list(const char* keys, size_t at, const char* values) {
  note(*this, std::string(keys) + "/" + std::to_string(at) + " has no value in " + values +
                  "; this write and the rest of its trigger stop here");
  return false;
}

// Writes the pairs in index order and returns true if every key had a value; an empty key list
// counts as success.
bool set_perf::write_int() {
  Store& s = world().store();
  for (size_t i = 0; i < perf_int.size(); ++i) {
    // Tested per entry, not up front, so the pairs before the gap stay written: with 3 keys and 2
    // values, entries 0 and 1 are stored and perf_int/2 is logged.
    if (i >= value_int.size()) return short_list("perf_int", i, "value_int");
    s.set_int(perf_int[i], value_int[i]);
  }
  return true;
}

bool set_perf::write_float() {
  Store& s = world().store();
  for (size_t i = 0; i < perf_float.size(); ++i) {
    if (i >= value_float.size()) return short_list("perf_float", i, "value_float");
    s.set_float(perf_float[i], value_float[i]);
  }
  return true;
}

bool set_perf::write_string() {
  Store& s = world().store();
  for (size_t i = 0; i < perf_string.size(); ++i) {
    // The bound must be tested before value_string[i] is read, as indexing past the end of a
    // vector is undefined.
    if (i >= value_string.size()) return short_list("perf_string", i, "value_string");
    s.set_string(perf_string[i], value_string[i]);
  }
  return true;
}

bool set_perf::write_string_field() {
  Store& s = world().store();
  for (size_t i = 0; i < perf_string_field.size(); ++i) {
    // A list that is too short and an input that is unset or gone both become null here, so one
    // test covers them. An input with empty text is neither, and its empty text is written.
    const TextInput* f = i < value_field.size() ? value_field[i].get() : nullptr;
    if (!f) return short_list("perf_string_field", i, "value_field");
    s.set_string(perf_string_field[i], f->text);
  }
  return true;
}

bool set_perf::write_string_tmp_field() {
  Store& s = world().store();
  for (size_t i = 0; i < perf_string_tmp_field.size(); ++i) {
    const RichTextInput* f = i < value_tmp_field.size() ? value_tmp_field[i].get() : nullptr;
    if (!f) return short_list("perf_string_tmp_field", i, "value_tmp_field");
    s.set_string(perf_string_tmp_field[i], f->text);
  }
  return true;
}

// The && chain fixes the order and stops at the first list that fails. If value_float is one
// short, the floats before the gap are stored, but no int, string or input text is.
bool set_perf::write_all() {
  return write_float() && write_int() && write_string() && write_string_field() && write_string_tmp_field();
}

// Both branches drop the result, because short_list has already logged the failure.
void set_perf::act(At at) {
  // The input fields are not written at start.
  if (at == At::Start) (void)(write_float() && write_int() && write_string());
  else write_all();
}

void set_perf::check(CheckCtx& ctx) const {
  check_pairs(*this, ctx, "perf_int", perf_int, "value_int", value_int, StoreType::Int);
  check_pairs(*this, ctx, "perf_float", perf_float, "value_float", value_float, StoreType::Float);
  check_pairs(*this, ctx, "perf_string", perf_string, "value_string", value_string, StoreType::String);
  check_pairs(*this, ctx, "perf_string_field", perf_string_field, "value_field", value_field, StoreType::String);
  check_pairs(*this, ctx, "perf_string_tmp_field", perf_string_tmp_field, "value_tmp_field", value_tmp_field,
              StoreType::String);
  // The key count is passed as the limit, so surplus unset inputs that no key uses raise no error.
  check_fields(*this, ctx, "value_field", value_field, perf_string_field.size());
  check_fields(*this, ctx, "value_tmp_field", value_tmp_field, perf_string_tmp_field.size());
}

// --- get_perf ----------------------------------------------------------------

void get_perf::declare(Decl<get_perf>& d) {
  d.doc("On each activation shows teksbefore + the stored value of perf_name + teksafter, read as a string "
        "(String), an int (integer) or else a float, in field (fieldtext), tmp_field (fieldtmp) or teks.");
  d.field("teks", &get_perf::teks, "the text label that shows the value, unless fieldtext or fieldtmp is set");
  d.field("field", &get_perf::field, "the text input that shows the value when fieldtext is true");
  d.field("tmp_field", &get_perf::tmp_field, "the rich-text input that shows the value when fieldtmp is true");
  d.field("teksbefore", &get_perf::teksbefore, "text shown before the value");
  d.field("perf_name", &get_perf::perf_name, "the store key whose value is shown");
  d.field("teksafter", &get_perf::teksafter, "text shown after the value");
  d.field("integer", &get_perf::integer, "read the key as a whole number");
  d.field("String", &get_perf::String, "read the key as a text");
  d.field("Float", &get_perf::Float,
          "not consulted: the key is read as a decimal number whenever String and integer are both false");
  d.field("fieldtext", &get_perf::fieldtext, "show the value in field instead of teks");
  d.field("fieldtmp", &get_perf::fieldtmp, "show the value in tmp_field instead of teks");
}

// String is tested before integer, so a component with both set reads text. The order must match
// the type chosen in check, or the check would approve a key that is then read as another type.
std::string get_perf::shown_text() {
  Store& s = world().store();
  std::string value;
  if (String) value = s.get_string(perf_name);
  else if (integer) value = std::to_string(s.get_int(perf_name));
  else value = format_number(s.get_float(perf_name));
  return teksbefore + value + teksafter;
}

// Builds the text first, then picks one target: fieldtext wins over fieldtmp, and teks is used
// when both are false. A missing target is logged, with no fallback to another one.
void get_perf::on_enable() {
  std::string text = shown_text();
  if (fieldtext) {
    if (TextInput* f = field.get()) return f->set_text(text);
    return note(*this, "field is gone; nothing shown");
  }
  if (fieldtmp) {
    if (RichTextInput* f = tmp_field.get()) return f->set_text(text);
    return note(*this, "tmp_field is gone; nothing shown");
  }
  if (TextLabel* t = teks.get()) return t->set_text(text);
  note(*this, "teks is gone; nothing shown");
}

// Follows the same order of targets as on_enable and tests just the one that would be used; with
// fieldtext and fieldtmp both true, an unset tmp_field passes.
void get_perf::check(CheckCtx& ctx) const {
  if (fieldtext) {
    if (!field) ctx.error(*this, "field", "must be set when fieldtext is true");
  } else if (fieldtmp) {
    if (!tmp_field) ctx.error(*this, "tmp_field", "must be set when fieldtmp is true");
  } else if (!teks) {
    ctx.error(*this, "teks", "must be set (the text goes there unless fieldtext or fieldtmp is true)");
  }
  check_key_type(*this, ctx, "perf_name", perf_name,
                 String ? StoreType::String : integer ? StoreType::Int : StoreType::Float);
}

// --- del_perf ----------------------------------------------------------------

void del_perf::declare(Decl<del_perf>& d) {
  d.doc("Deletes every stored key except \"nama\", \"absen\" and \"volume_bgm\", on activation (onstart), the "
        "pointer press (ondown) or its release (onup), or through reset.");
  d.group<TriggerSwitches>(TriggerSwitches::OnStart | TriggerSwitches::OnDown | TriggerSwitches::OnUp);
  d.describe("onstart", "true: clear the store each time the object becomes active");
  d.describe("ondown", "true: clear the store when the pointer is pressed on the object");
  d.describe("onup", "true: clear the store when a press on the object is released");
  d.op("reset", &del_perf::reset);
}

// The three values must be read before erase_all, which would otherwise take them too. They are
// held in locals and set again afterwards, whether or not the keys were stored before. A further
// key to be kept needs both a read here and a write below, with the getter and setter of its type.
void del_perf::reset() {
  Store& s = world().store();
  std::string nama = s.get_string(keys::nama);
  std::string absen = s.get_string(keys::absen);
  int32_t volume_bgm = s.get_int(keys::volume_bgm);
  // The clear and the writes are buffered and reach the backend as one transaction.
  s.erase_all();
  s.set_string(keys::nama, nama);
  s.set_string(keys::absen, absen);
  s.set_int(keys::volume_bgm, volume_bgm);
}


}  // namespace taman
