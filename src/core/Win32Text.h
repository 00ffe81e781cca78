#pragma once

#include <string>

// Texts between the panel (UTF-8) and the Win32 API (UTF-16). Windows only.
namespace core {

std::wstring Utf16(const std::string& text);
std::string Utf8(const std::wstring& text);

// The system's own words for a Win32 error number (GetLastError), without the line end.
std::string SystemMessage(unsigned long error);

}  // namespace core
