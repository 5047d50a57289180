#pragma once
// The Tavelo type library: the one place that names the library's classes, interfaces,
// members, DISPIDs, types, flags, help strings, categories and enumerations, and fixes their
// identifiers. Controls bind their C++ members to these entries by name; dispatch, the
// container, the property page and scripts all read them from here. The library is built on
// first use and is read-only afterwards.
#include "platform/com/Guid.h"
#include "platform/com/TypeInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavelo::frame {

namespace com = platform::com;

// ---- identifiers ----
inline constexpr com::Guid LIBID_Tavelo =
    com::Guid::FromString("{B668B787-0B33-4A23-87BF-D96A2F2A6983}");

inline constexpr com::CLSID CLSID_DateBox =
    com::Guid::FromString("{212E8B82-3BAB-468C-97D7-74FB334910C4}");
inline constexpr com::CLSID CLSID_CommandBox =
    com::Guid::FromString("{F269F4B1-D49F-4778-B9D9-A7BA124A6A6D}");
inline constexpr com::CLSID CLSID_ProgressBox =
    com::Guid::FromString("{B3167266-29F0-442C-9107-7AB681CCDCAF}");
inline constexpr com::CLSID CLSID_General =
    com::Guid::FromString("{0C6073B6-CA9C-48DC-9EFC-5D1872645128}");

inline constexpr com::IID IID__DateBox =
    com::Guid::FromString("{8A5F8F2C-4233-4ADF-A2F7-32AE16BF7864}");
inline constexpr com::IID DIID___DateBox =
    com::Guid::FromString("{F9253CD9-80E2-407E-8150-5220BCDA5397}");
inline constexpr com::IID IID__CommandBox =
    com::Guid::FromString("{05EEE065-201E-4D2E-B000-C9A8B73F0B99}");
inline constexpr com::IID DIID___CommandBox =
    com::Guid::FromString("{3714C546-5880-4697-BE83-E901B086300E}");
inline constexpr com::IID IID__ProgressBox =
    com::Guid::FromString("{2C4C21CF-B913-490C-9FD5-F715904B12AC}");
inline constexpr com::IID DIID___ProgressBox =
    com::Guid::FromString("{3119B98F-4AD2-4419-B11B-32108C877F64}");
inline constexpr com::IID IID__General =
    com::Guid::FromString("{64BDEA48-5411-4236-94F5-DAC6C0D2EEAF}");

// The identifiers of the first published DateBox interfaces. Containers built against that
// version still ask for them, so the current interfaces answer to both.
inline constexpr com::IID IID__DateBox_v0 =
    com::Guid::FromString("{24E64CDB-D8D0-4CB9-B313-C388C1B638F9}");
inline constexpr com::IID DIID___DateBox_v0 =
    com::Guid::FromString("{B8F92CEA-4E9B-434C-B4FC-721390345E17}");

// ---- the library ----
const com::TypeLibrary& TypeLib();

// A class of the library by name ("DateBox"); a missing name is a fault of the caller.
const com::CoClassInfo& ClassInfo(std::string_view className);

// ---- registration data a container reads before it creates a class ----
namespace OleMisc {
inline constexpr std::uint32_t RecomposeOnResize = 0x1;
inline constexpr std::uint32_t CantLinkInside = 0x10;
inline constexpr std::uint32_t InsideOut = 0x80;
inline constexpr std::uint32_t ActivateWhenVisible = 0x100;
inline constexpr std::uint32_t ActsLikeButton = 0x1000;
inline constexpr std::uint32_t NoUiActivate = 0x4000;
inline constexpr std::uint32_t SimpleFrame = 0x10000;
inline constexpr std::uint32_t SetClientSiteFirst = 0x20000;
} // namespace OleMisc

struct ClassRegistration {
    std::string_view className;
    com::CLSID clsid;
    bool isControl;
    std::uint32_t miscStatus;                  // 0 for the property page
    int toolboxBitmap;                         // resource number; 0 when the class has none
    std::span<const com::CLSID> propertyPages; // the pages offered to its containers
};

inline constexpr std::string_view ThreadingModel = "Apartment";

// Every creatable class, in the library's order.
std::span<const ClassRegistration> ClassRegistrations() noexcept;
// The registration of a class by identifier, or nullptr.
const ClassRegistration* FindClassRegistration(const com::CLSID& clsid) noexcept;
// "Tavelo.DateBox": the library name, a dot, the class name.
std::string ProgId(std::string_view className);

} // namespace tavelo::frame
