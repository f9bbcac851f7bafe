/*
 * Turns the member page's JSON into plain structs that own copies of their data. The from()
 * functions read their keys through the three helpers here, which settle how texts, sizes and
 * lists are read. PersonTopModel::from builds its nested lists by handing each array to objects(),
 * which calls the element type's own from(). No state is kept between calls.
 */
#include "pages/PersonModels.h"

#include "foundation/ValueBounds.h"

namespace qvb {

namespace {

std::string text(const fnd::Value& dic, const char* key) { return fnd::textOrEmpty(fnd::member(dic, key)); }
// Every number of these models is a size or a font size from the server.
float number(const fnd::Value& dic, const char* key) {
  // The result is narrowed to float even where PersonViewModel's fields are double, so those carry
  // float precision only.
  return static_cast<float>(fnd::sizeValue(fnd::member(dic, key)));
}

// Model needs a static from(const fnd::Value&). Order is kept but positions are not: an array of
// object, 5, object gives two models, the second at index 1.
template <class Model>
std::vector<Model> objects(const fnd::Value& dic, const char* key) {
  std::vector<Model> out;
  const fnd::Value* list = fnd::member(dic, key);
  // An absent key and a value of another kind both give an empty list, so callers need no check of
  // their own.
  if (!list || !list->is_array()) return out;
  for (const fnd::Value& element : *list)
    if (element.is_object()) out.push_back(Model::from(element));
  return out;
}

}  // namespace

PersonTopbtnsModel PersonTopbtnsModel::from(const fnd::Value& dic) {
  // Filled by position, so the order must follow the struct's fields. Swapping img and url would
  // still compile, as both are texts.
  return {text(dic, "img"), text(dic, "url"), number(dic, "width"), number(dic, "height")};
}

PersonTopUsignModel PersonTopUsignModel::from(const fnd::Value& dic) {
  return {text(dic, "txt"), text(dic, "color"), number(dic, "size"), text(dic, "url")};
}

PersonBtnsModel PersonBtnsModel::from(const fnd::Value& dic) {
  PersonBtnsModel m;
  m.img = text(dic, "img");
  m.width = number(dic, "width");
  m.height = number(dic, "height");
  m.txt = text(dic, "txt");
  m.size = number(dic, "size");
  m.color = text(dic, "color");
  m.txt1 = text(dic, "txt1");
  m.size1 = number(dic, "size1");
  m.color1 = text(dic, "color1");
  m.url = text(dic, "url");
  m.badge = text(dic, "badge");
  return m;
}

// Reads the header's share of the object only. The rows under "list" are mapped by
// PersonViewController, one PersonViewModel for each.
PersonTopModel PersonTopModel::from(const fnd::Value& dic) {
  PersonTopModel m;
  m.bg_color = text(dic, "bg_color");
  m.bg_img = text(dic, "bg_img");
  m.img = text(dic, "img");
  m.name = text(dic, "name");
  m.text_color = text(dic, "text_color");
  m.type = text(dic, "type");
  m.show_qd = text(dic, "show_qd");
  m.show_jf = text(dic, "show_jf");
  m.topbtnsModelArray = objects<PersonTopbtnsModel>(dic, "topbtns");
  m.topUsignModelArray = objects<PersonTopUsignModel>(dic, "usign");
  m.btnsModelArray = objects<PersonBtnsModel>(dic, "btns");
  return m;
}

PersonViewModel PersonViewModel::from(const fnd::Value& dic) {
  PersonViewModel m;
  m.title = text(dic, "title");
  m.link = text(dic, "link");
  m.imgurl = text(dic, "imgurl");
  // PersonViewController overwrites this with its page-wide column count before a row reaches a
  // cell.
  m.num = static_cast<int>(fnd::integerValue(fnd::member(dic, "num")));
  m.imgleft = text(dic, "imgleft");
  m.imgleftheight = number(dic, "imgleftheight");
  m.imgleftwidth = number(dic, "imgleftwidth");
  m.imgright = text(dic, "imgright");
  m.imgrightheight = number(dic, "imgrightheight");
  m.imgrightwidth = number(dic, "imgrightwidth");
  return m;
}

}  // namespace qvb
