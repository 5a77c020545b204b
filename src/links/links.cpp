/*
 * Opens web and mail addresses on request and fills the rows of a credits list. Addresses and
 * credit texts come from the data_apps component on the object named "DataApps"; bukalink and
 * linkassets look it up in start() and copy what they need, so later changes to it do not reach
 * them. openHyperlink does not use it and works on the links inside its own rich text label.
 */
#include "links.h"

#include "platform/escape.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace taman {

void data_apps::start() { world().persist(&object()); }

// Null means either that no such object was found or that it has no data_apps, so callers need a
// single test.
data_apps* find_data_apps(World& w) {
  Object* o = w.find("DataApps");
  return o ? o->get<data_apps>() : nullptr;
}

void open_url::open() { world().open_link(url); }

void bukalink::start() {
  const std::string& n = object().name();
  // The object's name selects a member before any lookup, so an object with another name returns
  // without a search or a log line and keeps its own link.
  std::string data_apps::*field = nullptr;
  if (n == "review" || n == "rate") field = &data_apps::linkrating;
  else if (n == "more game" || n == "more apps") field = &data_apps::linkmoregame;
  else if (n == "web") field = &data_apps::linkweb;
  if (!field) return;
  data_apps* d = find_data_apps(world());
  if (!d) {
    world().log("bukalink on " + quoted_value(object().path()) +
                ": no DataApps object with data_apps; the link stays " + quoted_value(link));
    return;
  }
  link = d->*field;
}

void bukalink::open() { world().open_link(link); }

void mail_to::pointer_up() { world().open_link("mailto:" + mail_name + "?subject=Kavelora"); }

// --- rich-text links ---------------------------------------------------------------

void openHyperlink::on_create() {
  // The uncoloured text that update() puts back when the pointer leaves the links. A text set by
  // other code after this point is overwritten by it.
  if (auto* l = get<RichTextLabel>()) originaltext = l->text;
}

int openHyperlink::link_under_pointer(const RichTextLabel& label) {
  Vec3 p = world().input().pointer;
  return label.link_at(world().screen_to_world({p.x, p.y, 10}));
}

void openHyperlink::update() {
  RichTextLabel* label = get<RichTextLabel>();
  if (!label) return;
  int i = link_under_pointer(*label);
  if (i < 0) {
    if (hover) {
      label->set_text(originaltext);
      hover = false;
    }
    return;
  }
  if (hover) return;  // the link coloured first stays until the pointer leaves every link
  const std::string v = label->link_text(i);
  std::string text = label->text;
  // An empty link text would be found at every position without moving the search forward, and the
  // loop would never end.
  if (!v.empty()) {
    const std::string coloured = "<color=" + hovercolor + ">" + v + "</color>";
    std::string out;
    size_t from = 0;
    // Colours every occurrence of the link's text, not just the one under the pointer: for "art",
    // the text "art and art" gets two coloured pieces. The search reads only the old text and
    // resumes behind each match, so inserted tags are not searched.
    for (size_t at; (at = text.find(v, from)) != std::string::npos; from = at + v.size()) {
      out.append(text, from, at - from);
      out += coloured;
    }
    out.append(text, from);
    text = std::move(out);
  }
  label->set_text(text);
  hover = true;
}

void openHyperlink::ui_click(int button) {
  if (button != 0) return;
  RichTextLabel* label = get<RichTextLabel>();
  if (!label) return;
  int i = link_under_pointer(*label);
  // The link's id serves as the address; its visible text plays no part here.
  if (i >= 0) world().open_link(label->link_id(i));
}

void openHyperlink::check(CheckCtx& ctx) const {
  if (!get<RichTextLabel>()) ctx.error(*this, "", "the object has no rich_text_label whose links it opens");
}

// --- credits rows ------------------------------------------------------------------

namespace {

// Joins a row name to the data_apps members that hold its texts and addresses. Member pointers let
// one constant table work with whichever data_apps is found at run time.
struct Section {
  const char* name;
  std::vector<std::string> data_apps::*texts;
  std::vector<std::string> data_apps::*links;
};
constexpr Section kSections[] = {
    {"partner", &data_apps::tekspartner, &data_apps::linkpartner},
    {"ui", &data_apps::teksuiasset, &data_apps::linkuiasset},
    {"3D", &data_apps::teks3dasset, &data_apps::link3dasset},
    {"sound", &data_apps::teksmusicasset, &data_apps::linkmusicasset},
};

const Section* section_of(const std::string& name) {
  for (const Section& s : kSections)
    if (name == s.name) return &s;
  return nullptr;
}

// The text of the row's label: the first text component of its first child.
HasText* row_label(Object& row) {
  Object* c = row.child(0);
  if (!c) return nullptr;
  for (const auto& comp : c->components())
    if (HasText* t = as_text(comp.get())) return t;
  return nullptr;
}

void set_label(Object& row, const std::string& text) {
  if (HasText* t = row_label(row)) t->set_text(text);
}

}  // namespace

void linkassets::start() {
  // Names are compared whole, so copies that fill() has named "ui2" or "ui3" match no section and
  // do not fill themselves again.
  if (section_of(object().name())) fill();
}

void linkassets::fill() {
  World& w = world();
  Object& row = object();
  // The result is dereferenced without a test, so fill() may be called only for a row whose name
  // is a section, as start() ensures.
  const Section& sec = *section_of(row.name());
  const bool partner = row.name() == "partner";
  data_apps* d = find_data_apps(w);
  if (!d) {
    w.log("linkassets: credits row " + quoted_value(row.path()) + ": no DataApps object with data_apps; the row is left as it is");
    return;
  }
  // Copies of the lists: the copies made below must not see a changed configuration.
  const std::vector<std::string> texts = d->*sec.texts, links = d->*sec.links;
  const size_t n = texts.size();
  if (links.size() < n)
    w.log("linkassets: credits row " + quoted_value(row.path()) + ": " + std::to_string(n) + " texts but " +
          std::to_string(links.size()) + " addresses; the entries without one open an empty address");
  // Covers a short address list: with three texts and two addresses, address(2) is an empty string
  // instead of a read past the end.
  auto address = [&](size_t k) { return k < links.size() ? links[k] : std::string(); };
  if (n == 0) {
    row.set_active(false);
    // The heading is the object just before the row; a first child has none.
    int i = row.sibling_index();
    if (Object* parent = row.parent(); parent && i > 0) parent->child(size_t(i) - 1)->set_active(false);
  } else {
    // The row itself shows the first entry, so the copies are numbered from 2 and entry k is read
    // at index k - 1.
    set_label(row, texts[0]);
    link = address(0);
    for (size_t k = 2; k <= n; ++k) {
      Object* copy = w.instantiate(row, row.parent(), true, this);
      if (!copy) break;
      // Each copy goes directly behind the row and pushes earlier copies back: texts A, B, C end
      // up in the order A, C, B.
      copy->set_sibling_index(row.sibling_index() + 1);
      copy->set_name(row.name() + std::to_string(k));
      set_label(*copy, texts[k - 1]);
      if (auto* c = copy->get<linkassets>()) c->link = address(k - 1);
      if (row.name() == "ui") w.log("linkassets: " + copy->name() + " - " + printable(address(k - 1)));
    }
  }
  // Runs after the copying, so the publisher's credit and address replace only the row's own
  // entry, while the copies keep those from the lists.
  if (partner) {
    link = w.app().publisher_web;
    set_label(row, w.app().publisher_credit);
  }
}

void linkassets::ui_click(int /*button*/) { world().open_link(link); }

void linkassets::check(CheckCtx& ctx) const {
  // set_label() does nothing when there is no label, so the row would keep its old text without
  // any message.
  if (section_of(object().name()) && !row_label(object()))
    ctx.error(*this, "", "a credits row's first child needs a text label to show its entry");
}

}  // namespace taman
