@echo off
rem The Start menu's console: a command prompt with the runner and the window
rem on its PATH, from the folder this file lies in.
set "PATH=%~dp0;%PATH%"
title tavoRelixTester console
tavoRelixCli.exe --version
