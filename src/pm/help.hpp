#pragma once
// The help manager's entry points. For now the help instance records its
// set-up and associations; showing panels comes with the help library.

#include "pm/types.hpp"

// A help subtable: its item size, then pairs of item id and panel id, 0-ended.
using PHELPSUBTABLE = USHORT*;

struct HELPTABLEENTRY {
  USHORT idAppWindow;
  PHELPSUBTABLE phstHelpSubTable;
  USHORT idExtPanel;
};
using HELPTABLE = HELPTABLEENTRY;
using PHELPTABLE = HELPTABLE*;

struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
};
using PHELPINIT = HELPINIT*;

namespace pm {
// The help table `id` among the program's resources, as phtHelpTable names
// it (high word 0xFFFF, low word the id).
inline PHELPTABLE help_table_resource(USHORT id) {
  return reinterpret_cast<PHELPTABLE>(static_cast<std::uintptr_t>(0xFFFF0000u | id));
}
}  // namespace pm

HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
// Associates the instance with a frame (null: ends the association).
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// The instance associated with the window or the nearest frame above it.
HWND WinQueryHelpInstance(HWND hwndApp);
