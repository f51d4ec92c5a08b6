// A program that knows nothing of the add-on: it creates the class named on its command line
// through CoCreateInstance, from the registry alone, and prints the answer.
#include <cstdio>

#include "platform/base/text_conversion.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  CLSID clsid{};
  if (FAILED(CLSIDFromString(ombrix::Utf8ToWide(argv[1]).c_str(), &clsid))) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IDispatch* object = nullptr;
  const HRESULT result =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
  std::printf("%08X\n", static_cast<unsigned>(result));
  if (object) object->Release();
  CoUninitialize();
  return SUCCEEDED(result) ? 0 : 1;
}
