#include "DeviceText.hpp"

namespace DeviceText {

std::string
Clean(std::string_view text, std::string_view separators, char replacement,
      std::size_t max_length)
{
  std::string result;
  for (const char ch : text) {
    if (result.size() >= max_length)
      break;

    if (static_cast<unsigned char>(ch) < 0x20 || ch == '$' || ch == '*')
      continue;

    if (separators.find(ch) != separators.npos) {
      if (replacement != 0)
        result.push_back(replacement);
      continue;
    }

    result.push_back(ch);
  }
  return result;
}

std::string
CleanCommandText(std::string_view text, std::size_t max_length)
{
  std::string ascii;
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) < 0x80)
      ascii.push_back(ch);
  return Clean(ascii, ",", ' ', max_length);
}

std::string
FileNamePart(std::string_view device_bytes)
{
  std::string result;
  result.reserve(device_bytes.size());
  for (const char ch : device_bytes) {
    const bool plain = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
      (ch >= 'a' && ch <= 'z');
    result.push_back(plain ? ch : '_');
  }
  return result;
}

} // namespace DeviceText
