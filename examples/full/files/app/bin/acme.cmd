@echo off
echo Acme Editor %*
