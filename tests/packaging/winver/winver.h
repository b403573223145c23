#pragma once

// The few winver.h names that the version resource uses, with the values of
// the Windows SDK, so that the .rc compiles here without a Windows SDK.
#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L
