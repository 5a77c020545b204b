#pragma once
// The app-wide link configuration and the components that open links: link
// buttons, the mail button, clickable links in rich text, and credit rows
// that fill their section of the credits list (docs/links.md).
#include <string>
#include <vector>

#include "platform/component.h"

namespace taman {

class RichTextLabel;

// The links the whole app shares, on the object named "DataApps", which
// persists across scene loads from its first frame on.
class data_apps : public Component {
 public:
  std::string linkrating, linkmoregame, linkweb;
  std::vector<std::string> tekspartner, linkpartner;
  std::vector<std::string> teksuiasset, linkuiasset;
  std::vector<std::string> teks3dasset, link3dasset;
  std::vector<std::string> teksmusicasset, linkmusicasset;

  void start() override;

  static void declare(Decl<data_apps>& d) {
    d.doc("The app-wide links and credit lists; its object (named DataApps) persists across scene loads.");
    d.field("linkrating", &data_apps::linkrating, "address of the app's rating page (buttons named review or rate)");
    d.field("linkmoregame", &data_apps::linkmoregame, "address of the page of the maker's other apps (buttons named more game or more apps)");
    d.field("linkweb", &data_apps::linkweb, "address of the maker's web site (buttons named web)");
    d.field("tekspartner", &data_apps::tekspartner, "partner credit texts, shown by the credits row named partner");
    d.field("linkpartner", &data_apps::linkpartner, "partner credit addresses, by the same index as tekspartner");
    d.field("teksuiasset", &data_apps::teksuiasset, "UI asset credit texts, shown by the credits row named ui");
    d.field("linkuiasset", &data_apps::linkuiasset, "UI asset credit addresses, by the same index as teksuiasset");
    d.field("teks3dasset", &data_apps::teks3dasset, "3D asset credit texts, shown by the credits row named 3D");
    d.field("link3dasset", &data_apps::link3dasset, "3D asset credit addresses, by the same index as teks3dasset");
    d.field("teksmusicasset", &data_apps::teksmusicasset, "music credit texts, shown by the credits row named sound");
    d.field("linkmusicasset", &data_apps::linkmusicasset, "music credit addresses, by the same index as teksmusicasset");
  }
};

// The configuration of the first active object named "DataApps", or null.
data_apps* find_data_apps(World& w);

// Opens `url` when the pointer pressed on the object is released, or through `open`.
class open_url : public Component {
 public:
  std::string url;
  void open();
  void pointer_up() override { open(); }
  static void declare(Decl<open_url>& d) {
    d.doc("Opens its address when the pointer pressed on the object is released; open() opens it too.");
    d.field("url", &open_url::url, "the address opened (http, https or mailto)");
    d.op("open", &open_url::open);
  }
};

// Opens one of the app-wide links chosen by its object's name ("review",
// "rate", "more game", "more apps", "web"), else its own `link`.
class bukalink : public Component {
 public:
  std::string link;
  void start() override;
  void pointer_up() override { open(); }
  void ui_up() override { open(); }
  void open();
  static void declare(Decl<bukalink>& d) {
    d.doc("Opens a link on a pointer or UI release; on an object named review, rate, more game, more apps or web the link comes from DataApps.");
    d.field("link", &bukalink::link, "the address opened; replaced at start on an object with one of the five names")
        .replaced();
  }
};

// Starts a mail message to `mail_name` when the pointer pressed on the object is released.
class mail_to : public Component {
 public:
  std::string mail_name;
  void pointer_up() override;
  static void declare(Decl<mail_to>& d) {
    d.doc("Opens a mail message to mail_name with the subject Kavelora when the pointer pressed on the object is released.");
    d.field("mail_name", &mail_to::mail_name, "the recipient's mail address, put into the address unescaped");
  }
};

// Makes the links of its object's rich-text label clickable and colours the
// link under the pointer.
class openHyperlink : public Component {
 public:
  std::string hovercolor;
  bool hover = false;
  std::string originaltext;

  void on_create() override;
  void update() override;
  void ui_click(int button) override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<openHyperlink>& d) {
    d.doc("Colours the link of its rich-text label under the pointer and opens a link clicked with the primary button.");
    d.field("hovercolor", &openHyperlink::hovercolor, "colour put into the colour tag of the link under the pointer, e.g. #FF8800 or red");
    d.state("hover", &openHyperlink::hover).state("originaltext", &openHyperlink::originaltext);
  }

 private:
  int link_under_pointer(const RichTextLabel& label);
};

// A credits row: fills its section from DataApps at start when its object is
// named "partner", "ui", "3D" or "sound"; a click opens its `link`.
class linkassets : public Component {
 public:
  std::string link;
  void start() override;
  void ui_click(int button) override;
  void setlink(std::string l) { link = std::move(l); }
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<linkassets>& d) {
    d.doc("A credits row; named partner, ui, 3D or sound it fills its section from DataApps at start. A click opens link.");
    d.field("link", &linkassets::link, "the address opened by a click; replaced when the row fills its section")
        .replaced();
    d.op("setlink", &linkassets::setlink);
  }

 private:
  void fill();
};

}  // namespace taman
