@echo off
;; Copied with CR LF line ends into the Windows zip by the build.
rem Prunes the nodelist copies of one folder, for the Task Scheduler, whose
rem command line has no start-in folder. Change the folder below to yours,
rem and keep tarnsweep.exe beside this file (or give its whole path).
rem Each network's list has a run of its own, so that one list's failure
rem skips no other; -d nodediff also deletes FidoNet's diffs once applied.
rem The exit code is the first failed run's error number, else 0; 3 where
rem the folder cannot be entered, and then nothing is done.
rem The Task Scheduler shows it in hexadecimal: 82 as 0x52.
setlocal
pushd "C:\FIDO\NODELIST"
if errorlevel 1 exit /b 3
set result=0
"%~dp0tarnsweep.exe" -q -d nodediff
if errorlevel 1 set result=%errorlevel%
"%~dp0tarnsweep.exe" -q -l fsxnet
if errorlevel 1 if %result%==0 set result=%errorlevel%
exit /b %result%
