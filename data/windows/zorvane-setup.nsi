; The Windows installer: both programs, the data folder beside them, a
; Start-menu entry and an uninstaller. Made by tools/build-windows:
;   makensis -DVERSION=1.0.0 -DBUILD=<build folder> -DSOURCE=<source folder> -DOUTFILE=<setup.exe> zorvane-setup.nsi
; Silent: zorvane-setup.exe /S [/D=C:\folder], and uninstall.exe /S.

Unicode true
; A 64-bit program, and Wine without its 32-bit half runs only a 64-bit installer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define APP "Zorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvane"

Name "${APP}"
OutFile "${OUTFILE}"
Icon "${BUILD}\generated\zorvane.ico"
UninstallIcon "${BUILD}\generated\zorvane.ico"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Zorvane developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Zorvane"
  ; The program finds its data in ..\share\zorvane beside the executable.
  SetOutPath "$INSTDIR\bin"
  File "${BUILD}\bin\zorvane.exe"
  File "${BUILD}\bin\zorvane-import.exe"
  SetOutPath "$INSTDIR\share\zorvane"
  File /r "${BUILD}\shipped\zorvane\*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\bin\zorvane.exe" "" "$INSTDIR\bin\zorvane.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Zorvane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\zorvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\bin\zorvane.exe"
  Delete "$INSTDIR\bin\zorvane-import.exe"
  RMDir "$INSTDIR\bin"
  ; Pools imported into the program's own folder go with it; the user's own
  ; folder stays.
  RMDir /r "$INSTDIR\share\zorvane"
  RMDir "$INSTDIR\share"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
