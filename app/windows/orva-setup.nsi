; ORVA's Windows installer. It installs for the current user only, with no administrator rights:
; the programs into %LOCALAPPDATA%\Programs\ORVA, a Start-menu entry "ORVA AI", and an entry in the
; user's list of installed programs with an uninstaller. /S installs (and uninstalls) silently.
; Built by scripts/package-windows, which passes:
;   VERSION  the program's version
;   STAGE    the folder the install rules filled (bin\, share\orva\)
;   FILES    a generated script with the ORVA_INSTALL_FILES and ORVA_REMOVE_FILES macros, one
;            line per staged file, so that the uninstaller removes exactly what was installed
;   ICON     the program's icon
;   OUTFILE  where the installer is written

; A 64-bit installer for a 64-bit program: it runs where the program runs, wine64 included.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVA AI"
!define MENU_ENTRY "$SMPROGRAMS\ORVA AI.lnk"

Name "ORVA AI"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\ORVA"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "ORVA AI ${VERSION}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\orva.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Malay"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_MALAY} "ProductName" "ORVA AI"
VIAddVersionKey /LANG=${LANG_MALAY} "FileDescription" "Pemasang ORVA AI"
VIAddVersionKey /LANG=${LANG_MALAY} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_MALAY} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_MALAY} "LegalCopyright" "ORVA"

Section "ORVA AI"
  !insertmacro ORVA_INSTALL_FILES
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut starts the window in its own folder.
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "${MENU_ENTRY}" "$INSTDIR\bin\orva.exe" "" "$INSTDIR\bin\orva.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "ORVA AI"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ORVA"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\orva.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes, file by file, and a folder only once it is empty: a
; folder chosen for the install that holds other files keeps them. The user's data
; (%LOCALAPPDATA%\ORVA AI) is not touched.
Section "Uninstall"
  Delete "${MENU_ENTRY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro ORVA_REMOVE_FILES
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
