[Messages]
ResetApplication=需要重新啟動來電管理程序
