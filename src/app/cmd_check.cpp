#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "backends/video/ffmpeg_video.h"
#include "commands.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/json_text.h"
#include "platform/escape.h"
#include "platform/media_files.h"
#include "platform/scene_file.h"
#include "register_all.h"
#include "platform/engine.h"

namespace taman {

namespace {
namespace fs = std::filesystem;

// A problem of a file not read as a scene ("FILE: POINTER: WHAT" or
// "FILE:LINE:COLUMN: WHAT"), taken apart for the JSON output.
SceneProblem split_line(const std::string& line, bool warning) {
  SceneProblem p;
  p.text = line;
  p.warning = warning;
  p.message = line;
  // The first colon followed by a space ends the file part, so "a.json:3:7: bad" gives the file
  // "a.json:3:7" and the message "bad". The position stays in the file name until line_column_of
  // takes it off.
  size_t colon = line.find(": ");
  if (colon == std::string::npos) return p;
  p.file = line.substr(0, colon);
  p.message = line.substr(colon + 2);
  // "s.json: /objects/0: bad" gives the pointer "/objects/0". A message that starts with ": "
  // carries the empty pointer, which names the whole document, so it is cut there too.
  if (p.message.rfind("/", 0) == 0 || p.message.rfind(": ", 0) == 0) {
    size_t end = p.message.find(": ");
    if (end != std::string::npos) {
      p.pointer = p.message.substr(0, end);
      p.message = p.message.substr(end + 2);
    }
  }
  return p;
}

// "FILE:LINE:COLUMN" at the start of an invalid-JSON line: the position it names.
bool line_column_of(SceneProblem& p, int& line, int& col) {
  size_t c2 = p.file.rfind(':');
  if (c2 == std::string::npos) return false;
  size_t c1 = p.file.rfind(':', c2 - 1);
  if (c1 == std::string::npos || c1 == 0) return false;
  try {
    line = std::stoi(p.file.substr(c1 + 1, c2 - c1 - 1));
    col = std::stoi(p.file.substr(c2 + 1));
  } catch (const std::exception&) {
    return false;
  }
  p.file = p.file.substr(0, c1);
  return true;
}

// Every *.json under the app folder (its tests/ aside, links not followed)
// holding a JSON object with an "objects" key: the scene files there are.
std::vector<std::string> scene_files_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::string rel = e.path().lexically_relative(dir).generic_string();
    // The path is relative to the app folder, so only the top "tests" is left out; a folder such
    // as "old/tests" is still walked.
    if (e.is_directory(ec) && !e.is_symlink(ec) && rel == "tests") {
      it.disable_recursion_pending();
      continue;
    }
    if (e.is_symlink(ec) || !e.is_regular_file(ec) || e.path().extension() != ".json" || rel == "app.json") continue;
    std::string text, problem;
    if (!read_app_file(dir, rel, kMaxSceneFileBytes, "file", text, problem)) continue;
    // Parsed without exceptions: invalid JSON gives a discarded value, which is no object, so the
    // file is passed over in silence.
    json j = json::parse(text, nullptr, false);
    if (j.is_object() && j.contains("objects")) out.push_back(rel);
  }
  // A directory walk has no fixed order; sorting keeps the output the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

namespace {

// The problems of every scene of a loaded app, of the files they name and of
// its font, and the scene files app.json does not list; `texts` keeps each
// scene's text, for line and column.
void check_app(const std::string& app_dir, const AppInfo& app, std::vector<SceneProblem>& all,
               std::map<std::string, std::string>& texts) {
  Store store;
  FfmpegVideoSource video(app.dir + "/videos");
  Engine w(app, store);
  // Every file a scene names must be there and decode; videos are opened as the players open them.
  // Each file is checked once, however many places name it.
  std::map<std::pair<TextKind, std::string>, std::string> checked;  // -> its problem, or ""
  w.check_file = [&](TextKind kind, const std::string& name, std::string& problem) {
    auto [it, fresh] = checked.try_emplace({kind, name});
    if (fresh && check_media_file(app.dir, kind, name, it->second) && kind == TextKind::Video) {
      std::string why;
      if (!video.open(name, why)) it->second = "videos/" + printable(name) + " " + why;
    }
    problem = it->second;
    return problem.empty();
  };
  for (const std::string& name : app.scene_order) {
    std::string path = app.scene_path(name);
    std::string text, problem;
    if (!read_app_file(app.dir, app.scenes.at(name), kMaxSceneFileBytes, "scene file", text, problem)) {
      // Placed where app.json names the file.
      const std::string file = (fs::path(app_dir) / "app.json").string(), pointer = "/scenes/" + pointer_token(name);
      const std::string what = "scene " + quoted_value(name) + " names " + printable(app.scenes.at(name)) + ": " + problem;
      all.push_back({file, pointer, "", "", "", what, one_line(file + ": " + shown_pointer(pointer) + ": " + what)});
      continue;
    }
    SceneBuild b = build_scene(w, text, path, true);
    all.insert(all.end(), b.problems.begin(), b.problems.end());
    texts[path] = std::move(text);
    discard_scene(w, b.roots);
  }
  // The app's font, when it has one of its own.
  const std::string font_rel = app_font_file(app.dir);
  std::string why;
  if (!font_rel.empty() && !Font::open_app(app.dir, why)) {
    const std::string file = (fs::path(app.dir) / font_rel).string();
    const std::string what = "cannot use the app's font: " + why;
    all.push_back({file, "", "", "", "", what, one_line(file + ": " + what)});
  }
  // A scene file that app.json does not list is likely a scene left out by mistake.
  std::set<std::string> listed;
  for (const auto& [name, file] : app.scenes) listed.insert(fs::path(file).lexically_normal().generic_string());
  for (const std::string& rel : scene_files_in(app.dir))
    if (!listed.count(rel)) {
      const std::string what = "a scene file that app.json does not list";
      all.push_back({(fs::path(app.dir) / rel).string(), "", "", "", "", what,
                     one_line((fs::path(app.dir) / rel).string() + ": warning: " + what), true});
    }
}

// The problems as a JSON list, one object each.
template <class Place>
void print_json(const std::vector<SceneProblem>& all, Place place) {
  std::cout << "[";
  for (size_t i = 0; i < all.size(); ++i) {
    SceneProblem p = all[i];
    int line, col;
    place(p, line, col);
    json o = {{"file", p.file},       {"line", line},           {"column", col},
              {"pointer", shown_pointer(p.pointer)}, {"object", cut_value(p.object)},     {"component", p.component},
              {"field", cut_value(p.field)},     {"message", p.message},
              {"severity", p.note ? "note" : p.warning ? "warning" : "error"}};
    std::cout << (i ? ",\n " : "\n ") << terminal_safe_json(o.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  std::cout << (all.empty() ? "]\n" : "\n]\n");
}

// The problems as lines "FILE:LINE:COLUMN: ...", then the counts; the exit status.
template <class Place>
int print_text(const std::vector<SceneProblem>& all, Place place, size_t errors, size_t warnings, size_t notes) {
  // "FILE:LINE:COLUMN: " and the rest of the line after its file (a problem
  // of a file as a whole is placed at its start).
  for (SceneProblem p : all) {
    int line, col;
    place(p, line, col);
    const std::string file = one_line(p.file);
    std::string rest = p.text;
    if (rest.starts_with(file + ":")) {
      rest.erase(0, file.size());
      const size_t sep = rest.find(": ");
      rest.erase(0, rest.starts_with(": ") || sep == std::string::npos ? 2 : sep + 2);
    }
    std::cout << file << ":" << std::max(line, 1) << ":" << std::max(col, 1) << ": " << rest << "\n";
  }
  if (warnings) std::cout << warnings << " warning(s) (warnings do not fail the check)\n";
  if (notes) std::cout << notes << " note(s) (notes do not fail the check)\n";
  if (errors) {
    std::cout << errors << " problem(s)\n";
    return 1;
  }
  return 0;
}

}  // namespace

// taman check in stages: 1. app.json, 2. the app's scenes and files, 3. the
// problems in order, 4. printed as JSON or as lines.
int cmd_check(const std::string& app_dir, CheckFormat format) {
  register_all();
  AppInfo app;
  std::vector<std::string> app_problems;
  std::vector<SceneProblem> all;
  std::map<std::string, std::string> texts;  // file -> text, for line and column
  {  // 1
    std::string text, problem;
    if (read_app_file(app_dir, "app.json", kMaxSceneFileBytes, "app file", text, problem))
      texts[(fs::path(app_dir) / "app.json").string()] = std::move(text);
  }
  if (load_app(app_dir, app, app_problems)) {
    check_app(app_dir, app, all, texts);  // 2
  } else {
    for (const std::string& line : app_problems) all.push_back(split_line(line, false));
  }
  // 3: errors first, then warnings, then notes.
  auto rank = [](const SceneProblem& p) { return p.note ? 2 : p.warning ? 1 : 0; };
  std::stable_sort(all.begin(), all.end(), [&](const SceneProblem& a, const SceneProblem& b) { return rank(a) < rank(b); });
  size_t errors = 0, warnings = 0, notes = 0;
  for (const SceneProblem& p : all) (p.note ? notes : p.warning ? warnings : errors)++;
  // The problem's line and column: the parser's for invalid JSON, else where
  // its pointer leads in the file's text; 0 when it has no place there.
  auto place = [&](SceneProblem& p, int& line, int& col) {
    line = p.line, col = p.column;
    if (!line && !line_column_of(p, line, col)) {
      auto t = texts.find(p.file);
      if (t != texts.end()) text_line_column(t->second, json_pointer_offset(t->second, p.pointer), line, col);
    }
  };
  // 4
  if (format == CheckFormat::Json) {
    print_json(all, place);
    return errors ? 1 : 0;
  }
  return print_text(all, place, errors, warnings, notes);
}

}  // namespace taman
