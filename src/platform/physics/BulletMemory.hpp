#pragma once

namespace sneak {

// Gives Bullet its memory from pools kept by size: the broadphase frees and makes a
// tree node for every moved object it re-inserts, and with the pools a steady frame asks
// the heap nothing. Installed before the first physics world exists; idempotent.
void InstallBulletMemory();

} // namespace sneak
