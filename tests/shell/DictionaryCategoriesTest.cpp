#include <gtest/gtest.h>

#include "shell/DictionaryCategories.h"

using qvb::ValueClass;
using qvb::fnd::Value;

TEST(DictionaryCategories, DeleteNullTreatsTheTopLevelOnly) {
  Value dict = {{"a", nullptr}, {"b", 1}, {"c", {{"inner", nullptr}}}, {"d", Value::array({nullptr})}};
  Value out = qvb::deleteNull(dict);
  EXPECT_EQ(out["a"], "");
  EXPECT_EQ(out["b"], 1);
  EXPECT_TRUE(out["c"]["inner"].is_null());
  EXPECT_TRUE(out["d"][0].is_null());
  EXPECT_TRUE(dict["a"].is_null());  // the original is untouched
  EXPECT_EQ(qvb::deleteNull(Value::array({nullptr})), Value::array({nullptr}));
}

TEST(DictionaryCategories, StringForKey) {
  Value dict = {{"t", "text"}, {"e", ""}, {"n", 200}, {"z", nullptr}, {"b", true}, {"o", Value::object()}};
  EXPECT_EQ(qvb::stringForKey_qvb(dict, "t"), "text");
  for (const char* key : {"e", "n", "z", "b", "o", "missing"})
    EXPECT_EQ(qvb::stringForKey_qvb(dict, key), "") << key;
  EXPECT_EQ(qvb::stringForKey_qvb(Value::array({"t"}), "t"), "");
}

TEST(DictionaryCategories, ObjectForKeyWithValueClass) {
  Value dict = {{"t", "text"},       {"n", 3},      {"b", false}, {"a", Value::array({1, 2})},
                {"d", {{"k", "v"}}}, {"z", nullptr}};
  struct Case {
    const char* key;
    std::optional<ValueClass> cls;
    std::optional<Value> expected;
  };
  const Case cases[] = {
      {"t", ValueClass::Text, Value("text")},
      {"t", ValueClass::Number, std::nullopt},
      {"n", ValueClass::Number, Value(3)},
      {"b", ValueClass::Number, Value(false)},
      {"b", ValueClass::Boolean, Value(false)},
      {"n", ValueClass::Boolean, std::nullopt},
      {"a", ValueClass::Array, Value::array({1, 2})},
      {"d", ValueClass::Array, Value::array({{{"k", "v"}}})},
      {"t", ValueClass::Array, Value::array({"text"})},
      {"d", ValueClass::Dictionary, Value{{"k", "v"}}},
      {"a", ValueClass::Dictionary, std::nullopt},
      {"z", ValueClass::Array, Value::array({nullptr})},  // a null that is there is wrapped too
      {"z", ValueClass::Text, std::nullopt},
      {"z", ValueClass::Dictionary, std::nullopt},
      {"missing", ValueClass::Array, std::nullopt},
      {"t", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qvb::objectForKey_qvb(dict, c.key, c.cls), c.expected) << c.key;
  auto wrapped = qvb::objectForKey_qvb(dict, "d", ValueClass::Array);
  ASSERT_TRUE(wrapped && wrapped->is_array());
  EXPECT_EQ(wrapped->size(), 1u);
  EXPECT_EQ((*wrapped)[0]["k"], "v");
}
