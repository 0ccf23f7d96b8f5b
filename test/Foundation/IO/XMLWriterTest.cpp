#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/DataNodeXML.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/IO/XMLNode.hpp"
#include "Foundation/IO/XMLParser.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string
Serialise(const XMLNode &node, bool indent)
{
  StringOutputStream sink;
  BufferedOutputStream os{sink};
  node.Serialise(os, indent);
  os.Flush();
  return sink.GetValue();
}

XMLNode
MakeTask()
{
  XMLNode root = XMLNode::CreateRoot("Task");
  WritableDataNodeXML task{root};
  task.SetAttribute("type", "RT");
  task.SetAttribute("aat_min_time", 0);
  task.AppendChild("Point");
  return root;
}

} // namespace

TEST(XMLWriter, IndentedAndCompact)
{
  const XMLNode task = MakeTask();
  /* attributes come out in the reverse order of the calls */
  EXPECT_EQ(Serialise(task, true),
            "<Task aat_min_time=\"0\" type=\"RT\">\n\t<Point/>\n</Task>\n");
  EXPECT_EQ(Serialise(task, false),
            "<Task aat_min_time=\"0\" type=\"RT\"><Point/></Task>");

  /* text and nested levels */
  XMLNode root = XMLNode::CreateRoot("a");
  XMLNode &b = root.AddChild("b");
  b.AddChild("c").AppendText("hi");
  root.AppendText("tail");
  EXPECT_EQ(Serialise(root, true),
            "<a>\n\t<b>\n\t\t<c>\n\t\t\thi\n\t\t</c>\n\t</b>\n\ttail\n</a>\n");
  EXPECT_EQ(Serialise(root, false), "<a><b><c>hi</c></b>tail</a>");

  /* a declaration holds the document */
  XMLNode decl{"xml", true};
  decl.AddAttribute("version", "1.0");
  decl.AddChild("r");
  EXPECT_EQ(Serialise(decl, true), "<?xml version=\"1.0\"?>\n\t<r/>\n");
}

TEST(XMLWriter, EscapingAndRoundTrip)
{
  XMLNode root = XMLNode::CreateRoot("a");
  WritableDataNodeXML node{root};
  node.SetAttribute("v", "a<b & 'c'");
  node.SetAttribute("lf", "one\ntwo\tthree\r");
  node.SetAttribute("q", "say \"x\" > y");
  node.SetAttribute("u", "\xc3\xa9t\xc3\xa9");

  const std::string xml = Serialise(root, false);
  EXPECT_NE(xml.find("v=\"a&lt;b &amp; &apos;c&apos;\""), std::string::npos);
  EXPECT_NE(xml.find("lf=\"one two three \""), std::string::npos);

  const XMLNode back = ParseXMLString(xml);
  EXPECT_STREQ(back.GetAttribute("v"), "a<b & 'c'");
  EXPECT_STREQ(back.GetAttribute("lf"), "one two three ");
  EXPECT_STREQ(back.GetAttribute("q"), "say \"x\" > y");
  EXPECT_STREQ(back.GetAttribute("u"), "\xc3\xa9t\xc3\xa9");
}

TEST(XMLWriter, TypedSetters)
{
  XMLNode root = XMLNode::CreateRoot("a");
  WritableDataNodeXML node{root};

  node.SetAttribute("invalid_time", TimeSinceMidnight{0xffff});
  EXPECT_EQ(root.GetAttribute("invalid_time"), nullptr);
  node.SetAttribute("time", TimeSinceMidnight{75});
  EXPECT_STREQ(root.GetAttribute("time"), "01:15");
  node.SetAttribute("late", TimeSinceMidnight{23 * 60 + 59});
  EXPECT_STREQ(root.GetAttribute("late"), "23:59");

  node.SetAttribute("angle", Angle::Radians(M_PI / 2));
  EXPECT_STREQ(root.GetAttribute("angle"), "90");

  node.SetAttribute("neg", -42);
  EXPECT_STREQ(root.GetAttribute("neg"), "-42");
  node.SetAttribute("big", 4000000000u);
  EXPECT_STREQ(root.GetAttribute("big"), "4000000000");
  node.SetAttribute("yes", true);
  node.SetAttribute("no", false);
  EXPECT_STREQ(root.GetAttribute("yes"), "1");
  EXPECT_STREQ(root.GetAttribute("no"), "0");

  /* doubles as printf's "%g" */
  for (double v : {0.0, 1.5, -2.25, 0.1, 1234567.0, 1e-7, 3.14159265, 1e300, 100000.0, 999999.5}) {
    char expected[48];
    std::snprintf(expected, sizeof(expected), "%g", v);
    node.SetAttribute("d", v);
    EXPECT_STREQ(root.GetAttribute("d"), expected);
  }
}

TEST(XMLWriter, ConstDataNodes)
{
  const XMLNode tree = ParseXMLString(
    "<Task type='AAT'><Point type='Start'/><Other/><point type='Turn'/><POINT type='Finish'/></Task>");
  const ConstDataNodeXML task{tree};
  EXPECT_STREQ(task.GetName(), "Task");
  EXPECT_STREQ(task.GetAttribute("Type"), "AAT");
  EXPECT_EQ(task.GetAttribute("missing"), nullptr);

  EXPECT_EQ(task.ListChildren().size(), 4u);
  const auto points = task.ListChildrenNamed("point");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_STREQ(points[0]->GetAttribute("type"), "Start");
  EXPECT_STREQ(points[1]->GetAttribute("type"), "Turn");
  EXPECT_STREQ(points[2]->GetAttribute("type"), "Finish");

  const auto first = task.GetChildNamed("POINT");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetAttribute("type"), "Start");
  EXPECT_EQ(task.GetChildNamed("Nothing"), nullptr);

  /* nodes appended earlier stay valid while siblings are added */
  XMLNode root = XMLNode::CreateRoot("r");
  WritableDataNodeXML writer{root};
  auto a = writer.AppendChild("a");
  for (unsigned i = 0; i < 100; ++i)
    writer.AppendChild("b");
  a->SetAttribute("late", "yes");
  EXPECT_STREQ(root.GetChildNode("a")->GetAttribute("late"), "yes");
}
