#include "Boolean.hpp"

ComboList
DataFieldBoolean::CreateComboList(const char *) const
{
  ComboList list;
  list.Append(0, false_text.c_str(), false_text.c_str());
  list.Append(1, true_text.c_str(), true_text.c_str());
  list.current_index = value ? 1 : 0;
  return list;
}
