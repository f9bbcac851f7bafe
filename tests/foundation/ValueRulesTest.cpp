#include <gtest/gtest.h>

#include "foundation/Value.h"

using qvb::fnd::Value;
namespace fnd = qvb::fnd;

TEST(ValueRules, SwitchRuleOnTextsAndNumbers) {
  struct Case {
    Value v;
    bool expected;
  };
  const Case cases[] = {
      {"1", true},    {"0", false},  {"  +007", true}, {"-0009", true},
      {"000", false}, {"YES", true}, {"yes", true},    {"true", true},
      {"T", true},    {"no", false}, {"false", false}, {"", false},
      {"  ", false},  {"+", false},  {"0y", true},     {"x1", false},
      {1, true},      {0, false},    {-3, true},       {0.0, false},
      {0.5, true},    {true, true},  {false, false},   {Value::array({1}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(fnd::boolValue(&c.v), c.expected) << c.v.dump();
  EXPECT_FALSE(fnd::boolValue(nullptr));
  Value null;
  EXPECT_FALSE(fnd::boolValue(&null));
}

TEST(ValueRules, IntegerRuleReadsLeadingDigits) {
  struct Case {
    Value v;
    long long expected;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -17px", -17},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"3.9", 3},
      {12, 12},
      {12.9, 12},
      {-2.5, -2},
      {true, 1},
      {Value::object(), 0},
      {"99999999999999999999", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(fnd::integerValue(&c.v), c.expected) << c.v.dump();
  EXPECT_EQ(fnd::integerValue(nullptr), 0);
}

TEST(ValueRules, FloatRuleReadsLeadingNumber) {
  struct Case {
    Value v;
    double expected;
  };
  const Case cases[] = {
      {"0.5", 0.5}, {" -1.25e2x", -125.0}, {".5", 0.5}, {"1e", 1.0}, {"nan", 0.0},
      {"inf", 0.0}, {"0x10", 0.0},         {"", 0.0},   {3, 3.0},    {0.25, 0.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(fnd::floatValue(&c.v), c.expected) << c.v.dump();
}

TEST(ValueRules, TextRule) {
  Value s = "abc", i = 7, f = 1.5, whole = 2.0, b = true, arr = Value::array(), null;
  EXPECT_EQ(fnd::textValue(&s), "abc");
  EXPECT_EQ(fnd::textValue(&i), "7");
  EXPECT_EQ(fnd::textValue(&f), "1.5");
  EXPECT_EQ(fnd::textValue(&whole), "2");
  EXPECT_EQ(fnd::textValue(&b), "1");
  EXPECT_EQ(fnd::textValue(&arr), std::nullopt);
  EXPECT_EQ(fnd::textValue(&null), std::nullopt);
  EXPECT_EQ(fnd::textOrEmpty(nullptr), "");
}

TEST(ValueRules, MemberAndJsonNeverThrow) {
  Value d = {{"a", 1}};
  EXPECT_NE(fnd::member(d, "a"), nullptr);
  EXPECT_EQ(fnd::member(d, "b"), nullptr);
  EXPECT_EQ(fnd::member(Value::array({1}), "a"), nullptr);
  EXPECT_FALSE(fnd::parseJson("{bad").has_value());
  EXPECT_EQ(fnd::parseJson("[1,2]")->size(), 2u);
  EXPECT_EQ(fnd::toJson(Value(std::string("\xff"))), "\"\xEF\xBF\xBD\"");
}
