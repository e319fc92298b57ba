#pragma once

#include <cstdint>
#include <span>

// Where the SynchroClocks keep what the program reads and writes.
namespace kordan::devices {

// DS1994: the register page from 0x0200 on, 30 bytes of it, as offsets within the page.
namespace ds1994 {
constexpr uint8_t RegisterTA1 = 0x00;
constexpr uint8_t RegisterTA2 = 0x02;
constexpr int RegisterImageSize = 30;
constexpr int Status = 0x00;
constexpr int Control = 0x01;
constexpr int Fraction = 0x02;     // 1/256 s
constexpr int Seconds = 0x03;      // 4 bytes, least significant first
constexpr int TouchCounter = 0x12; // 2 bytes, least significant first: ERD records held
constexpr int Marker = 0x16;       // the initialisation marker once a synchronisation ran
constexpr int ResetRequest = 0x17; // ERD reset request
constexpr uint8_t MarkerValue = 0xAA;

// The seconds counter of a register image.
uint32_t seconds(std::span<const uint8_t, RegisterImageSize> image);
// The touch counter N of a register image.
int touchCount(std::span<const uint8_t, RegisterImageSize> image);
// Whether the image carries the initialisation marker.
bool initialised(std::span<const uint8_t, RegisterImageSize> image);
} // namespace ds1994

// DS1904: the device control byte followed by the seconds counter.
namespace ds1904 {
constexpr int ClockImageSize = 5;
constexpr int Control = 0;
constexpr int Seconds = 1;                 // 4 bytes, least significant first
constexpr uint8_t OscillatorEnable = 0x0C; // bits 2 and 3
constexpr uint8_t ResetRequest = 0x10;     // bit 4: the ERDs reset at synchronisation
constexpr uint8_t Unavailable = 0x20;      // bit 5: the clock cannot be read

uint32_t seconds(std::span<const uint8_t, ClockImageSize> image);
bool unavailable(std::span<const uint8_t, ClockImageSize> image);
} // namespace ds1904

// Four bytes, least significant first.
uint32_t le32(const uint8_t* p);

} // namespace kordan::devices
