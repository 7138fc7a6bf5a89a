; The Windows installer of Корвель 2: makensis -DVERSION=… -DSTAGE=… -DLISTS=… -DICON=… -DOUTFILE=…
; (packaging/windows/CMakeLists.txt passes them). The register and the settings live in the
; user's %APPDATA%\Korvel2, never in the program's folder: neither the uninstaller nor an
; upgrade touches them.
Unicode true
; A 64-bit installer, like the program: it also runs under a wine without 32-bit support.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define NAME "Корвель 2"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel2"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Korvel2"
InstallDirRegKey HKLM "Software\Korvel2" "InstallDir"
RequestExecutionLevel admin
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1049 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы ${NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Разработчики программы ${NAME}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvel2.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Программа"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; An upgrade writes over the older version's files; the desk's data is elsewhere.
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\korvel2.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}\Руководство.lnk" "$INSTDIR\help\index.html"
  CreateShortcut "$SMPROGRAMS\${NAME}\Удалить ${NAME}.lnk" "$INSTDIR\uninstall.exe"
  CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\korvel2.exe"

  WriteRegStr HKLM "Software\Korvel2" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "Разработчики программы ${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\korvel2.exe"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Exactly the installed files, then their folders when nothing else is left in them: the
  ; user's register and settings (%APPDATA%\Korvel2) and anything put here by hand stay.
!include "${LISTS}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME}\Руководство.lnk"
  Delete "$SMPROGRAMS\${NAME}\Удалить ${NAME}.lnk"
  RMDir "$SMPROGRAMS\${NAME}"
  Delete "$DESKTOP\${NAME}.lnk"

  DeleteRegKey HKLM "${KEY}"
  DeleteRegKey HKLM "Software\Korvel2"
SectionEnd
