[Messages]
NoticeUnknownCaller=未知來電
NoticeUnanswered=未處理來電
NoticeOpen=打開
NoticeCallBack=回撥
UnhandledToday_Fm=今天未處理來電: %s
