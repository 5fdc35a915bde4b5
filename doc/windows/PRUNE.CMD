@echo off
;; Copied with CR LF line ends into the Windows zip by the build.
rem Prunes the nodelist copies of one folder, for the Task Scheduler, whose
rem command line has no start-in folder. Change the folder below to yours,
rem and keep tarnsweep.exe beside this file (or give its whole path).
rem The exit code is tarnsweep's: 0 for a complete run, else its error
rem number; 3 where the folder cannot be entered, and then nothing is done.
rem The Task Scheduler shows it in hexadecimal: 82 as 0x52.
pushd "C:\FIDO\NODELIST"
if errorlevel 1 exit /b 3
"%~dp0tarnsweep.exe" -q
exit /b %errorlevel%
