#include "Foundation/IO/JsonReader.hpp"
#include "IOTestUtil.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace IOTest;

TEST(JsonParse, FromReader)
{
  std::string doc = "{\"items\":[";
  for (unsigned i = 0; i < 2000; ++i)
    doc += (i > 0 ? "," : "") + std::to_string(i);
  doc += "],\"name\":\"Z\xc3\xbcrich\"}";
  ASSERT_GT(doc.size(), 4096u);

  TrickleReader source(doc, 1000);
  const auto value = Json::Parse(source);
  const auto &items = value.at("items").as_array();
  ASSERT_EQ(items.size(), 2000u);
  EXPECT_EQ(items[1999].as_int64(), 1999);
  EXPECT_EQ(value.at("name").as_string(), "Z\xc3\xbcrich");
}

TEST(JsonParse, Errors)
{
  for (const char *text : {"{\"a\":", "[1,2", "{\"a\" 1}", "", "[1] x"}) {
    SCOPED_TRACE(text);
    TrickleReader source(text, 2);
    EXPECT_THROW(Json::Parse(source), boost::system::system_error);
  }

  /* the default nesting limit */
  std::string deep(40, '[');
  deep += std::string(40, ']');
  TrickleReader source(deep, 4096);
  EXPECT_THROW(Json::Parse(source), boost::system::system_error);
}
