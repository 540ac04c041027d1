#include "foundation/values.h"

#include "foundation/text.h"

namespace zendri {

std::string TrimTrailingSpaces(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string CutAtLastSemicolon(std::string_view text) {
  const size_t pos = text.rfind(';');
  if (pos == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, pos));
}

std::string CleanDefValue(std::string_view value) {
  std::string copy(value);
  return CleanDefValueInPlace(copy);
}

std::string CleanDefValueInPlace(std::string& value) {
  value = RemoveAll(RemoveAll(value, '"'), '\t');
  return TrimTrailingSpaces(CutAtLastSemicolon(value));
}

std::string CleanFileNameValue(std::string_view value) {
  std::string name = CutAtLastSemicolon(value);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.size() > dot + 4) name.resize(dot + 4);
  return name;
}

std::string CleanStateFileValue(std::string_view value) {
  const std::string cut = CutAtLastSemicolon(value);
  return TrimTrailingSpaces(RemoveAll(RemoveAll(cut, '"'), '\t'));
}

std::string CleanCommandFileValue(std::string_view value) {
  // Quotes go last, so a blank inside them (`"kfm.cmd "`) survives the trim
  // and stays at the end of the value, as the patcher has always read it.
  const std::string cut = CutAtLastSemicolon(value);
  return RemoveAll(TrimTrailingSpaces(RemoveAll(cut, '\t')), '"');
}

}  // namespace zendri
