/* Resource ids of the runtime executable; read by C++ and by the resource
   compiler, so plain macros only. */
#ifndef LYR_RESOURCE_IDS_H
#define LYR_RESOURCE_IDS_H

/* The application icon (form window class, tray). */
#define IDI_APP 107

/* The start-up password prompt: a static label, the edit box, IDOK and IDCANCEL. */
#define IDD_PASSWORD 150
#define IDC_PASSWORD_EDIT 1000

/* The executable's own options (payload/ExecutableOptions.h), RCDATA. */
#define IDR_EXECUTABLE_OPTIONS 141

/* Resources of type "BIN". */
#define IDR_BIN_BRIDGE 137 /* the bridge movie for movies of version 8 and older */
#define IDR_BIN_KIOSK 140  /* the kiosk locking library */

#endif
