#pragma once
// The member page's models, read from the member reply's "all_data" object
// by the shared reading rules: numbers may be JSON numbers or numeric
// texts, a missing field reads as empty or 0, and elements of the arrays
// that are not objects are skipped.

#include <string>
#include <vector>

#include "foundation/Value.h"

namespace qvb {

// A top-right image button of the header.
struct PersonTopbtnsModel {
  std::string img;
  std::string url;
  float width = 0;
  float height = 0;
  static PersonTopbtnsModel from(const fnd::Value& dic);
};

// A tag button under the name.
struct PersonTopUsignModel {
  std::string txt;
  std::string color;
  float size = 0;
  std::string url;
  static PersonTopUsignModel from(const fnd::Value& dic);
};

// An item of the header's sideways strip.
struct PersonBtnsModel {
  std::string img;
  float width = 0;
  float height = 0;
  std::string txt;
  float size = 0;
  std::string color;
  std::string txt1;
  float size1 = 0;
  std::string color1;
  std::string url;
  std::string badge;  // "0": none
  static PersonBtnsModel from(const fnd::Value& dic);
};

// The header, mapped from the whole "all_data" object.
struct PersonTopModel {
  std::string bg_color;
  std::string bg_img;
  std::string img;
  std::string name;
  std::string text_color;
  std::string type;
  std::string show_qd;
  std::string show_jf;
  std::vector<PersonTopbtnsModel> topbtnsModelArray;    // "topbtns"
  std::vector<PersonTopUsignModel> topUsignModelArray;  // "usign"
  std::vector<PersonBtnsModel> btnsModelArray;          // "btns"
  static PersonTopModel from(const fnd::Value& dic);
};

// A row of "list".
struct PersonViewModel {
  std::string title;
  std::string link;
  std::string imgurl;
  int num = 0;
  std::string imgleft;
  double imgleftheight = 0;
  double imgleftwidth = 0;
  std::string imgright;
  double imgrightheight = 0;
  double imgrightwidth = 0;
  static PersonViewModel from(const fnd::Value& dic);
};

}  // namespace qvb
