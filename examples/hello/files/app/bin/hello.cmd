@echo off
rem Tarnwick Hello: prints the greeting from the settings file.
set GREETING=Hello from Tarnwick!
for /f "usebackq tokens=1,* delims==" %%a in ("%~dp0..\config\settings.ini") do if /i "%%a"=="greeting" set GREETING=%%b
echo %GREETING%
pause
